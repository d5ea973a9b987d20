# The options dialog's Qt files (included from src/CMakeLists.txt).
target_sources(somnicue_gui PRIVATE
    config/options_tree_connector.cpp
    config/options_tree_connector.h
)
target_sources(somnicue_gui PRIVATE
    config/options_form.cpp
    config/options_form.h
    config/options_pages.cpp
    config/options_pages.h
)
