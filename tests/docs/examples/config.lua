-- Configuration of the installer that runs the examples of docs/scripting.md: a silent
-- installation into the folder QLM_DOC_FOLDER.
global_product_name = "QLMDocs Example"
global_install_mutex_guid = "Global\\QLMDocsExamples"
global_install_path = os.getenv("QLM_DOC_FOLDER")
global_enable_ss_install = true
global_ss_install = true
