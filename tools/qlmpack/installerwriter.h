// Writes programs: a copy of a program with packed resources added. An output appears only
// when it is complete (and signed, when a sign command is given).
#pragma once
#include <string>
#include <vector>

#include "resourceid.h"

// `program` (the file's bytes) with the resources added, written to `target` and signed with
// `signCommand` unless that is empty.
bool BuildProgram(std::string program, std::vector<PackResource> resources,
                  const std::string& signCommand, const std::string& target, std::string& error);

// Builds the installer from the stub program's bytes beside `output`, signs it with
// `signCommand` unless that is empty, and only then puts it in place of `output`.
bool WriteInstaller(std::string stubImage, std::vector<PackResource> resources,
                    const std::string& signCommand, const std::string& output,
                    std::string& error);
