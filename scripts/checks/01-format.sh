#!/usr/bin/env bash
# The C++ sources are as clang-format (.clang-format) writes them.
set -euo pipefail
cd "$(dirname "$0")/../.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "format: $(git ls-files '*.cpp' '*.h' | wc -l) files as clang-format writes them"
