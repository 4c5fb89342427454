// The switches that deployment tools type for installers made with other builders (Inno
// Setup's names, which winget passes to such installers by default): /VERYSILENT, /SILENT,
// /SUPPRESSMSGBOXES, /NORESTART, /DIR="folder" and /LOG="file". They are read from the whole
// command line beside the product's own switches (switchtable.h), whose reading cuts a value
// at every "/": here the command line is split into arguments at blanks outside quotation
// marks, the marks are dropped and backslashes stay as they are, so that
// /DIR="C:\Program Files\App\" and /DIR=D:/Apps/App arrive whole. Names are case-insensitive,
// the last occurrence wins, and every other argument is left to the product's switches.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct ConventionalSwitches {
  bool verySilent = false;              // /VERYSILENT
  bool silent = false;                  // /SILENT
  bool suppressMessageBoxes = false;    // /SUPPRESSMSGBOXES
  bool noRestart = false;               // /NORESTART
  std::optional<std::wstring> folder;   // /DIR=<folder>, when the value is not empty
  std::optional<std::wstring> logFile;  // /LOG=<file>, when the value is not empty

  // Either silent switch: the run shows no window.
  bool Silent() const { return verySilent || silent; }
};

// The arguments after the program path: split at blanks and tabs outside quotation marks,
// each mark toggling the quoting and dropped.
std::vector<std::wstring> SplitArguments(const std::wstring& commandLine);

ConventionalSwitches ReadConventionalSwitches(const std::wstring& commandLine);
