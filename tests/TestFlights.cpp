/*
 * Test helpers around flight scripts and files; a script that fails to parse or load is recorded
 * with EXPECT_TRUE, so the caller still gets a value and the test runs on.
 */
#include "TestFlights.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

FlightScript ParsedScript(const std::string& Text) {
  FlightScript Script;
  ScriptError Error;
  EXPECT_TRUE(ParseFlightScript(Text, Script, Error)) << Error.Line << ": " << Error.Message;
  return Script;
}

HeadlessOptions FlightFromFile(const std::string& Path) {
  HeadlessOptions Options;
  FlightScript Script;
  std::string Error;
  EXPECT_TRUE(LoadFlightScript(Path, Script, Error)) << Error;
  Options.Script = std::move(Script);
  return Options;
}

HeadlessOptions ReferenceFlight(const std::string& Name) {
  return FlightFromFile(std::string(FLYOVER_FIXTURES) + "/golden/" + Name + ".flight");
}

std::string ReadFile(const std::string& Path) {
  std::ifstream File(Path, std::ios::binary);
  std::ostringstream Text;
  // Where nothing can be read this only sets Text's failbit, and str() is still empty.
  Text << File.rdbuf();
  return Text.str();
}

std::string TakeFile(std::FILE* File) {
  std::string Text;
  // C requires a reposition or flush between writing a stream and reading it.
  std::rewind(File);
  char Buffer[4096];
  // 5000 bytes arrive as 4096, then 904.
  for (std::size_t Read; (Read = std::fread(Buffer, 1, sizeof Buffer, File)) > 0;)
    Text.append(Buffer, Read);
  std::fclose(File);
  return Text;
}
