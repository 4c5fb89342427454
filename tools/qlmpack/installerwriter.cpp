/*
 * Adds packed resources to a program's bytes, writes the result and optionally signs it; for an
 * installer, BuildProgram writes a part file beside the output, and the output is replaced only
 * once that part is complete and signed.
 */
#include "installerwriter.h"

#include "hostfs.h"
#include "peimage.h"
#include "signcommand.h"

bool BuildProgram(std::string program, std::vector<PackResource> resources,
                  const std::string& signCommand, const std::string& target, std::string& error) {
  if (!AddResources(program, std::move(resources), error)) {
    // Wraps AddResources' own message so that it names the file being built.
    error = "cannot add the resources to " + target + ": " + error;
    return false;
  }
  return WriteWholeFile(target, program, error) &&
         (signCommand.empty() || RunSignCommand(signCommand, target, error));
}

bool WriteInstaller(std::string stubImage, std::vector<PackResource> resources,
                    const std::string& signCommand, const std::string& output,
                    std::string& error) {
  // The part lies in the output's folder, so the final move stays on one volume.
  TemporaryFile part(output + ".qlmpack-part");
  if (!BuildProgram(std::move(stubImage), std::move(resources), signCommand, part.Path(), error) ||
      !MoveFileOver(part.Path(), output, error)) {
    return false;
  }
  part.Keep();
  return true;
}
