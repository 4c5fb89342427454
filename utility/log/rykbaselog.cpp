/*
 * Runs the programs' single logger. InitLogger first deletes the earlier daily files of the same
 * base name, then opens a daily file sink. AlsoWriteTo either adds a plain file to that logger or,
 * when there is none, makes the plain file the only sink. Adopt registers the result in spdlog
 * under one fixed name. LogText prefixes each line with the source file, function and line number,
 * and does nothing while no logger exists.
 */
#include "rykbaselog.h"

#include <windows.h>
#include <shlwapi.h>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/daily_file_sink.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// The name under which the logger is registered in spdlog. Adopt drops any earlier logger with
// this name first.
constexpr char kLoggerName[] = "both";
constexpr char kPattern[] = "[%Y-%m-%d %H:%M:%S.%e] [%^%l%$] [%t] %v";
}  // namespace

CRykBaseLog& CRykBaseLog::Instance() {
  // Function-local statics are initialised once, thread-safely.
  static CRykBaseLog log;
  return log;
}

CRykBaseLog::~CRykBaseLog() = default;

std::shared_ptr<spdlog::logger> CRykBaseLog::Logger() const { return logger_; }

void CRykBaseLog::DeleteFilesAtNextRestart() const {
  if (!logger_) return;
  // firstFile_ is the file opened at start-up. The sink's current file is added if the sink has
  // since moved to a new day.
  std::vector<std::string> files = {firstFile_};
  auto sink =
      std::dynamic_pointer_cast<spdlog::sinks::daily_file_sink_mt>(logger_->sinks().front());
  if (sink && sink->filename() != firstFile_) files.push_back(sink->filename());
  for (const std::string& file : files) {
    // A null target with MOVEFILE_DELAY_UNTIL_REBOOT deletes the file at the next restart.
    MoveFileExA(file.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }
}

std::string CRykBaseLog::TodayFileName(const std::string& baseName) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char name[MAX_PATH];
  // Month and day are padded to two digits, so for a base name "setup" the result is
  // "setup_<year>-<mm>-<dd>.log".
  snprintf(name, sizeof(name), "%s_%d-%02d-%02d.log", baseName.c_str(), now.wYear, now.wMonth,
           now.wDay);
  return name;
}

void CRykBaseLog::RemoveOldDailyFiles(const std::string& folder, const std::string& baseName) {
  const std::string today = TodayFileName(baseName);
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA((folder + "\\*.*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) {
    fputs("搜索失败!", stdout);
    return;
  }
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == ".." || name == today) continue;
    // A file is deleted when the part of its name before the first underscore equals baseName,
    // whatever its extension. A name without an underscore is compared whole.
    if (name.substr(0, name.find('_')) != baseName) continue;
    DeleteFileA((folder + "\\" + name).c_str());
  } while (FindNextFileA(find, &entry));
  FindClose(find);
}

void CRykBaseLog::InitLogger(const std::string& path) {
  char buffer[MAX_PATH] = {};
  // The buffer starts zeroed and at most MAX_PATH - 1 characters are copied, so the result always
  // ends with a null character.
  strncpy(buffer, path.c_str(), MAX_PATH - 1);
  char folder[MAX_PATH];
  memcpy(folder, buffer, MAX_PATH);
  PathRemoveFileSpecA(folder);
  char stem[MAX_PATH];
  memcpy(stem, buffer, MAX_PATH);
  PathRemoveExtensionA(stem);
  // For "C:\Logs\setup.log", folder becomes "C:\Logs" and baseName becomes "setup".
  const std::string baseName = PathFindFileNameA(stem);

  // Runs before the sink opens today's file. Today's file is kept anyway, because its name equals
  // TodayFileName.
  RemoveOldDailyFiles(folder, baseName);

  try {
    // The sink moves to a new file at 23:59, and false means the file is appended to rather than
    // truncated.
    auto sink = std::make_shared<spdlog::sinks::daily_file_sink_mt>(buffer, 23, 59, false);
    // Recorded so that DeleteFilesAtNextRestart still finds the first file after the sink has
    // moved to a new day.
    firstFile_ = sink->filename();
    Adopt(std::make_shared<spdlog::logger>(kLoggerName, sink));
  } catch (const spdlog::spdlog_ex& ex) {
    // With no logger, LogText drops every message.
    logger_.reset();
    OutputDebugStringA(ex.what());
  } catch (...) {
    logger_.reset();
    OutputDebugStringA("Unknown exception in InitLogger");
  }
}

void CRykBaseLog::Adopt(std::shared_ptr<spdlog::logger> logger) {
  logger_ = logger;
  // register_logger throws when the name is taken, so a logger from an earlier call is dropped
  // first.
  spdlog::drop(kLoggerName);
  spdlog::register_logger(logger);
  logger->set_level(spdlog::level::info);
  logger->set_pattern(kPattern);
  // Flushes after every message at info level or above, so that the file is complete even if the
  // process dies.
  logger->flush_on(spdlog::level::info);
}

void CRykBaseLog::AlsoWriteTo(const std::string& path) {
  try {
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
    if (!logger_) {
      Adopt(std::make_shared<spdlog::logger>(kLoggerName, sink));
      return;
    }
    // Start-up adds the file before any other thread writes.
    sink->set_pattern(kPattern);
    logger_->sinks().push_back(sink);
  } catch (const spdlog::spdlog_ex& ex) {
    OutputDebugStringA(ex.what());
  } catch (...) {
    OutputDebugStringA("Unknown exception in AlsoWriteTo");
  }
}

std::string LogMessagePrefix(const char* sourceFile, const char* function, int line) {
  std::string file = sourceFile ? sourceFile : "";
  size_t slash = file.find_last_of("\\/");
  if (slash != std::string::npos) file.erase(0, slash + 1);
  size_t dot = file.rfind('.');
  if (dot != std::string::npos) file.erase(dot);
  // "C:\src\messagebox.cpp", "ShowMessageBox" and 81 give "[messagebox ShowMessageBox: 81] ".
  return "[" + file + " " + function + ": " + std::to_string(line) + "] ";
}

void LogText(const char* sourceFile, const char* function, int line, std::string_view text) {
  // Holding a copy of the shared pointer keeps the logger alive for the whole call.
  auto logger = CRykBaseLog::Instance().Logger();
  if (!logger) return;
  logger->info("{}{}", LogMessagePrefix(sourceFile, function, line), text);
}
