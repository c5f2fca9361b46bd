# Option values out of range or not numbers: exit 2, one line on standard
# error, nothing on standard output.
source "$(dirname "$0")/faults.bash"

whole() { echo "is not a whole number from $1 to $2"; }
scale="is not a number above 0 and at most 100"
while IFS='|' read -r option value message; do
  attempt --headless --frames 1 "$option=$value"
  check "$option=$value" 2 "" "flyover: $option: '$value' $message\n"
done <<EOT
--memory|589825|$(whole 0 589824)
--memory|-1|$(whole 0 589824)
--memory|195072.0|$(whole 0 589824)
--memory|0x2FA00|$(whole 0 589824)
--memory|99999999999999999999|$(whole 0 589824)
--memory||$(whole 0 589824)
--memory| 195072|$(whole 0 589824)
--fps|1001|$(whole 0 1000)
--fps|-1|$(whole 0 1000)
--fps|seventy|$(whole 0 1000)
--frames|4294967296|$(whole 0 4294967295)
--frames|-1|$(whole 0 4294967295)
--frames|1e3|$(whole 0 4294967295)
--scale|17|$(whole 1 16)
--scale|0|$(whole 1 16)
--scale|2.5|$(whole 1 16)
--mouse-scale|0|$scale
--mouse-scale|-1|$scale
--mouse-scale|100.5|$scale
--mouse-scale|nan|$scale
--mouse-scale|inf|$scale
--mouse-scale|1e999|$scale
--mouse-scale|1,5|$scale
EOT

attempt --headless --frames
check "--frames without a value" 2 "" "flyover: --frames needs a value N\n"

finish
