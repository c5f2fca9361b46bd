/*
 * Formats a failure into a local buffer, writes it through whichever standard stream accepts it,
 * and only then ends the process.
 */
#include "state/RuntimeError.h"

#include <cstdio>

void ReportFailure(Program& P, const char* Text, std::size_t Length) {
  if (P.Machine.WriteStandardOutput(Text, Length) != 0) P.Machine.WriteStandardError(Text, Length);
}

void RunTimeError(Program& P, int Code, CodeLocation Where) {
  // A three-digit Code gives 33 characters, so nothing is cut and Length counts exactly what was
  // written.
  char Line[64];
  int Length =
      std::snprintf(Line, sizeof Line, "Runtime error %03d at %04X:%04X.\r\n", Code,
                    static_cast<unsigned>(Where.Segment), static_cast<unsigned>(Where.Offset));
  ReportFailure(P, Line, static_cast<std::size_t>(Length));
  P.Machine.ExitProcess(Code);
}
