-- A silent installer that extracts its payload into the folder QLM_TEST_DEST names.
global_enable_ss_install = true
global_ss_install = true
global_install_path = os.getenv("QLM_TEST_DEST")
