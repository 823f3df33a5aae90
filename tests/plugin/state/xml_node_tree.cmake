# Tests of the XML node tree: parsing into records, attribute lookups, heap strings, and
# the nesting bound that keeps deep texts away from the recursive parser.
set(_xml_tree_dir ${CMAKE_CURRENT_LIST_DIR})

ombrel_add_test(plugin_xml_node_tree
  SOURCES ${_xml_tree_dir}/xml_node_tree_test.cpp ${_xml_tree_dir}/xml_node_tree_depth_test.cpp
  LIBS plugin)
