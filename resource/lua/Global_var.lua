-- Configuration of the demo product: globals read by the installer before and during the
-- installation. The uninstaller runs this chunk too, before the uninstall chunk.
global_product_name = "QLM Demo"
global_app_id = 0
global_install_mutex_guid = ""
global_enable_ss_install = true
global_ss_install = false
-- The folder name that the folder picker appends to a chosen folder.
global_install_basepath = "QLMDemo"
-- The program-files folder of the system drive (on a 64-bit system the 32-bit one, where this
-- 32-bit installer writes): only administrators may create folders there. Neither the
-- temporary folder nor a folder on another drive, where any user could have made the folder
-- first and what the installation then writes inside would be theirs to change.
global_install_path = Lua_ExpandEnv("%ProgramFiles%") .. "\\" .. global_install_basepath
global_main_app_name = "DemoApp.exe"
global_start_parameter = ""
global_startuseexplorer_level = false
global_show_completewindow = true
global_licence_url = "https://example.com/qlmdemo/licence.html"
-- The auto-start option of the welcome view: shown, and preset.
global_startup_check_visable = false
global_startup_check = false
global_need_disk_space = "10"
global_product_version = "1.0.0"
global_publisher = "QLM Demo Team"
-- The product's own key (HKLM, the installer's 32-bit view) and its entry in the list of
-- installed programs, by which an installed version is found and upgraded in its folder.
global_product_key = "Software\\QLMDemo"
global_product_id = "QLMDemo"
