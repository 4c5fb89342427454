/*
 * Runs the sign command as `/bin/sh -c` with the file's path single-quoted in place of every
 * {file}, then waits for it. A start that fails becomes a one-line error, and so does an exit code
 * other than 0 or a death by signal.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include "signcommand.h"
#include "texttools.h"

extern char** environ;

bool RunSignCommand(const std::string& command, const std::string& file, std::string& error) {
  std::string line = command;
  ReplaceAllText(line, "{file}", ShellQuoted(file));
  char shell[] = "/bin/sh";
  char option[] = "-c";
  char* const argv[] = {shell, option, &line[0], nullptr};
  pid_t child = 0;
  // posix_spawn returns its error number instead of setting errno, which is why strerror takes
  // `started`.
  const int started = posix_spawn(&child, shell, nullptr, nullptr, argv, environ);
  if (started != 0) {
    error = "cannot start the sign command (" + std::string(std::strerror(started)) + "): " +
            command;
    return false;
  }
  int status = 0;
  // The wait is retried after EINTR, so a signal arriving during the wait cannot leave `status`
  // unread.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  // A child killed by a signal is reported the way shells report it, 128 plus the signal number;
  // SIGKILL (9) gives 137.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  error = "sign command failed with exit code " + std::to_string(code) + ": " + command;
  return false;
}
