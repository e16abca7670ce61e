// Adopts a team of 3 threads with passive waits, then prints what the program's environment holds, its
// name in the process list and the instruction set (which loads oneDNN and its OpenMP runtime). Run by
// nn_thread_team_test.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/nn/model.hpp"
#include "platform/nn/thread_team.hpp"

namespace {

void print_variable(const char* name) {
  const char* value = std::getenv(name);
  std::printf("%s=%s\n", name, value ? value : "(unset)");
}

}  // namespace

int main(int, char** argv) {
  auto adopted = tolvo::nn::adopt_thread_team({3, true}, argv);
  if (!adopted) {
    std::printf("failed: %s\n", adopted.error().c_str());
    return 1;
  }
  print_variable("OMP_NUM_THREADS");
  print_variable("OMP_WAIT_POLICY");
  print_variable("TOLVO_THREAD_TEAM_ADDED");
  print_variable("TOLVO_THREAD_TEAM_NAME");
  std::string name;
  std::getline(std::ifstream("/proc/self/comm"), name);
  std::printf("comm=%s\n", name.c_str());
  std::printf("kernels at %s\n", tolvo::nn::kernel_isa_name().c_str());
  return 0;
}
