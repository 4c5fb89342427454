-- Configuration of the product. The installer reads these globals before and during the
-- installation (docs/scripting.md, "Configuration globals"); the uninstaller runs this chunk
-- too, before UninstScript.lua. Rename the product here and in the skin.
global_product_name = "My Product"
global_product_version = "1.0.0"
global_publisher = "My Company"

-- Only one installer of this product runs at a time. Make a GUID of your own (uuidgen).
global_install_mutex_guid = "Global\\{3C2F4B1E-7A9D-4E0B-8C55-9D1A6E2F7B10}"

-- The proposed folder, and the name appended to a folder chosen with "Browse...". A 32-bit
-- installer sees "Program Files (x86)" as %ProgramFiles% on 64-bit Windows.
global_install_basepath = "My Product"
global_install_path = Lua_ExpandEnv("%ProgramFiles%") .. "\\" .. global_install_basepath

-- Started from the installation folder when the user presses the start button.
global_main_app_name = "MyProduct.exe"
global_start_parameter = ""
global_startuseexplorer_level = false
global_show_completewindow = true

-- Bytes that the installation needs on the folder's drive.
global_need_disk_space = "20971520"
global_licence_url = "https://example.com/my-product/licence"

-- Silent installations only with /InstallSlience true on the command line.
global_enable_ss_install = false
global_ss_install = false

-- The product's own registry key (HKLM; on 64-bit Windows it lands under WOW6432Node) and the
-- name of its entry in the list of installed programs. By the entry the installer finds an
-- installed version: it installs into its folder, removes what the new version no longer
-- ships, and refuses to put an older version over a newer one (global_product_version).
global_product_key = "Software\\My Company\\My Product"
global_product_id = "My Product"

-- The language of the texts the installer and the uninstaller show themselves (the window
-- title, the progress label, the boxes): "en-US", "zh-CN", or "auto" for the user's own
-- language. The command line's /LANG=<tag> wins. This skin is written in English.
global_language = "en-US"
