-- Configuration of the installer that runs the examples of docs/scripting.md: a silent
-- installation into the folder QLM_DOC_FOLDER.
global_product_name = "QLMDocs Example"
global_install_mutex_guid = "Global\\QLMDocsExamples"
global_install_path = os.getenv("QLM_DOC_FOLDER")
global_enable_ss_install = true
global_ss_install = true
-- The product's own key and uninstall entry, which the examples write and remove.
global_product_key = "Software\\QLMDocs Vendor\\Product"
global_product_id = "QLMDocsExample"
global_product_version = "1.0"
