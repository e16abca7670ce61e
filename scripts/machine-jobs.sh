# machine_jobs: the number of processors this process may use. GNU nproc honours OMP_NUM_THREADS and
# OMP_THREAD_LIMIT, which the test runs set for the programs under test; the build's width must not follow them.
machine_jobs() {
  env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc
}
