-- A silent installer that extracts its payload into the folder QLM_TEST_DEST names. Its own
-- single-instance name keeps it apart from installers that other tests run at the same time.
global_enable_ss_install = true
global_ss_install = true
global_install_mutex_guid = "QLM qlmpack folder payload test"
global_install_path = os.getenv("QLM_TEST_DEST")
