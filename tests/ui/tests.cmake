trelmo_test_folder(ui DEPS trelmo_ui trelmo_test_support)
