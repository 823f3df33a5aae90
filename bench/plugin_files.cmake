# The effect's creation against the data folder's files it reads: a default preset as the
# plug-in writes it, one at the size limit, one far over it, and the settings file at its
# limit.
ombrel_add_effect_bench(bench_plugin_files PluginFilesBenchmark.cpp)
target_link_libraries(bench_plugin_files PRIVATE benchmark::benchmark_main)
