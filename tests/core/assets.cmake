# The fixture table the asset tests serve from, built by the same packer and
# rules as the program's own table, beside it under its own getter.
set(QUORBLE_ASSET_FIXTURE "${CMAKE_CURRENT_SOURCE_DIR}/fixtures/assets")
quorble_embedded_assets(quorble_test_assets
  DIST "${QUORBLE_ASSET_FIXTURE}/dist"
  ROUTES "${QUORBLE_ASSET_FIXTURE}/routes"
  SYMBOL test_assets)
target_link_libraries(quorble_core_tests PRIVATE quorble_test_assets)

# Route keys all hold the client page, so a build without one must stop the
# packer instead of producing a table whose every address is missing.
add_test(NAME pack_assets_requires_client_page
  COMMAND pack_assets --dist "${QUORBLE_ASSET_FIXTURE}/dist/assets" --routes "${QUORBLE_ASSET_FIXTURE}/routes"
          --out "${CMAKE_CURRENT_BINARY_DIR}/no_client_page.cpp")
set_tests_properties(pack_assets_requires_client_page PROPERTIES
  PASS_REGULAR_EXPRESSION "has no index.html for the client's routes")
