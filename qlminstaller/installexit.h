// Exit codes of the installer, on both roads (the README lists them for deployment tools).
// Where the classes coincide the numbers are Inno Setup's, so that one table serves both.
#pragma once

enum InstallExitCode : unsigned {
  // The installation ran to its end: every hook of the silent road ran, or the window reached
  // its completion (closing the window afterwards changes nothing).
  kInstallCompleted = 0,
  // The configuration or install chunk is missing, damaged or failed while it was loaded, or
  // the skin could not be loaded: nothing ran.
  kInstallNotStarted = 1,
  // The user closed the window before the installation started.
  kInstallCancelled = 2,
  // A script error in QLMSE_BeforeInit or QLMSE_BeforeInstall: nothing was installed.
  kInstallFailedBeforeInstalling = 3,
  // A script error in QLMSE_OnInstall, QLMSE_BeforeComplete or QLMSE_AfterComplete (or the
  // install worker could not start): the product may be half installed.
  kInstallFailedInstalling = 4,
  // The user answered Abort at the deletion prompt (or no user could answer it).
  kInstallAborted = 5,
  // Another installer of the product runs and the silent switch was not given.
  kInstallAnotherRunning = 7,
  // A newer version of the product is installed and the configuration does not allow a
  // downgrade (Windows Installer's ERROR_PRODUCT_VERSION): nothing was written.
  kInstallDowngradeRefused = 1638,
  // The folder that /DIR names cannot take the installation (a drive root or the system
  // folder, not creatable, too little free space): nothing was installed (Windows Installer's
  // ERROR_INVALID_COMMAND_LINE).
  kInstallFolderRefused = 1639,
  // Completed, but a file is left for the next restart (Windows Installer's
  // ERROR_SUCCESS_REBOOT_REQUIRED).
  kInstallCompletedRestartRequired = 3010,
};
