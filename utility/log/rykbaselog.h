// The log facade: one daily file in the temporary folder, information level only.
#pragma once
#include <spdlog/spdlog.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

class CRykBaseLog {
 public:
  static CRykBaseLog& Instance();
  virtual ~CRykBaseLog();

  // path: 8-bit path in the thread ANSI code page of the base file, e.g. %TEMP%\RykInstall.log.
  // Failures go to the debugger output; the facade then keeps an empty logger.
  void InitLogger(const std::string& path);

  // Writes every record to the file `path` as well (8-bit, thread ANSI code page), appended
  // to what it holds: the log file that a deployment tool names (/LOG=). Starts the logger
  // with that file alone when the daily file did not start. Failures go to the debugger output.
  void AlsoWriteTo(const std::string& path);

  // A copy of the shared logger; empty when the log did not start.
  std::shared_ptr<spdlog::logger> Logger() const;

  // Registers the daily files that this run wrote (the one of its start, and the next day's
  // when it ran past 23:59) for deletion at the next restart. Without administrator rights
  // the system refuses, which is ignored.
  void DeleteFilesAtNextRestart() const;

  // Deletes the daily files of base name `baseName` in `folder` except today's.
  static void RemoveOldDailyFiles(const std::string& folder, const std::string& baseName);
  // "<base>_YYYY-MM-DD.log" for the local date.
  static std::string TodayFileName(const std::string& baseName);

 private:
  CRykBaseLog() = default;
  void Adopt(std::shared_ptr<spdlog::logger> logger);
  std::shared_ptr<spdlog::logger> logger_;
  std::string firstFile_;  // the daily file opened at start
};

// "[<file base name> <function>: <line>] " — the prefix of the program's own records.
std::string LogMessagePrefix(const char* sourceFile, const char* function, int line);

// Writes one record "<prefix><text>" where text is taken literally.
void LogText(const char* sourceFile, const char* function, int line, std::string_view text);

template <typename... Args>
void LogFormatted(const char* sourceFile, const char* function, int line, std::string_view format,
                  Args&&... args) {
  // The program is built without fmt's floating-point formatting (cmake/deps.cmake).
  static_assert(!(std::is_floating_point_v<std::decay_t<Args>> || ...),
                "log records carry text and integers only");
  auto logger = CRykBaseLog::Instance().Logger();
  if (!logger) return;
  std::string pattern = LogMessagePrefix(sourceFile, function, line);
  pattern.append(format.data(), format.size());
  logger->info(fmt::runtime(pattern), std::forward<Args>(args)...);
}

// QLM_LOG("strAppPath:{}", path) writes "[installmgr KillAllToolProcess: 149] strAppPath:...".
#define QLM_LOG(format, ...) LogFormatted(__FILE__, __func__, __LINE__, format, ##__VA_ARGS__)
