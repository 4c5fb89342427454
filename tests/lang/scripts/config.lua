-- Configuration of the language test installer: the language it asks for and what its run
-- does come from the environment, so that one installer serves every case. It installs
-- silently.
global_product_name = "QLM Language Test"
global_install_mutex_guid = os.getenv("QLM_LANG_MUTEX") or "QLMLanguageTest"
global_enable_ss_install = true
global_ss_install = true
local asked = os.getenv("QLM_LANG_CONFIG")
if asked ~= nil and asked ~= "" then global_language = asked end
