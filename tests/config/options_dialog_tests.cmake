# Widget tests of the options dialog (included from tests/CMakeLists.txt).
somnicue_add_test(options_dialog_tests QT SOURCES
    config/options_tree_connector_test.cpp
    LIBS somnicue_gui
)
