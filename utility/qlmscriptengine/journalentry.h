// One change of an installation as its rollback journal keeps it, and the entry's line in the
// journal file: UTF-8, the kind and the fields separated by tabs, one line per entry. A tab,
// a line break or a percent sign inside a field is written as %09, %0A, %0D or %25, so that no
// field can forge a line or a field of its own.
#pragma once
#include <string>
#include <vector>

enum class JournalKind {
  kFolder,         // folder: a folder the installation created
  kFile,           // file: a file the installation created
  kAside,          // aside <path> <backup>: an item that was there, moved to the backup
  kCopy,           // copy <path> <backup>: a file that was there, copied to the backup
  kMoved,          // moved <from> <to>: an item the installation renamed
  kRemovedFolder,  // removedfolder <path>: an empty folder the installation removed
  kKey,            // key <root> <key>: a registry key the installation created
  kValue,          // value <root> <key> <name> <type> <data>: a value's old state (type "-":
                   // it did not exist), data in hexadecimal
  kRemovedKey,     // removedkey <root> <key>: a registry key the installation removed
  kRestart,        // restart <path>: a deletion registered for the next restart
  kSecurity,       // security <path> <descriptor>: an access list replaced, its old SDDL
  kBackupFolder,   // backupfolder <path>: a private folder for backups on another volume
  kCommitted,      // committed: the installation is complete; only the backups remain to go
};

struct JournalEntry {
  JournalKind kind;
  std::vector<std::wstring> fields;
};

// The entry's line, with its line feed.
std::string FormatJournalLine(const JournalEntry& entry);
// False for a line that is no entry (an unknown kind, the wrong number of fields, a bad escape).
bool ParseJournalLine(const std::string& line, JournalEntry& entry);

// The first line of every journal file.
extern const char kJournalHeader[];
