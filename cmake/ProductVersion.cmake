# product_version: the programs' --version, generated from project() so it is kept in one place.
configure_file(${CMAKE_CURRENT_LIST_DIR}/product_version.h.in ${PROJECT_BINARY_DIR}/generated/product_version.h @ONLY)
add_library(product_version INTERFACE)
target_include_directories(product_version INTERFACE $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/generated>)
