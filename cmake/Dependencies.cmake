# Third-party packages, all from Debian (scripts/install-deps.sh installs them).
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
if(KOLVISA_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KOLVISA_BENCH)
  find_package(benchmark REQUIRED)
endif()
