trelmo_test_folder(game DEPS trelmo_game trelmo_test_support)
# The engine sound tests read the generated engine models and tables too.
add_dependencies(game_tests trelmo_data)
