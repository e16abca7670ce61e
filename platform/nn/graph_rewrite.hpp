// Rewrites for the fast kernels: folds batch normalisation and constant scaling into convolution
// weights, recognises HardSwish and Swish spelled out as several nodes, and moves activations into
// the convolution that feeds them. The result computes the same function with fewer passes over memory.
#pragma once

#include "platform/nn/graph.hpp"

namespace tolvo::nn::detail {

Graph rewrite_for_fast_kernels(Graph graph);

}  // namespace tolvo::nn::detail
