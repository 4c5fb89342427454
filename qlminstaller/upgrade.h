// The installation of the product that is already on the machine, found by its entry in the
// list of installed programs (global_product_id): this run stays in its folder and replaces
// it (an upgrade, or a repair for the same version), and an older version is refused over a
// newer one unless global_allow_downgrade is true.
#pragma once

enum class UpgradeVerdict {
  kGoOn,
  kDowngradeRefused,
};

// Sets global_installed_version and global_installed_path (empty when the product is not
// installed) and, for an installed product, global_install_path to its folder unless
// `folderNamed` (the command line chose the folder). Shows the refusal box when `showBox`
// (the window road) and boxes may be shown.
UpgradeVerdict CheckInstalledProduct(bool folderNamed, bool showBox);
