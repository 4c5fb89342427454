-- Configuration of the exit-code test installer: the road, the folder and the single-instance
-- name come from the environment, so that one installer serves every row of the table.
global_product_name = "QLM Exit Test"
global_install_mutex_guid = os.getenv("QLM_EXIT_MUTEX") or "QLMExitTest"
global_enable_ss_install = os.getenv("QLM_EXIT_SILENT") == "true"
global_ss_install = global_enable_ss_install
global_install_path = os.getenv("QLM_EXIT_TARGET") or ""
global_show_completewindow = true
global_need_disk_space = "1"
