/*
 * Turns the graph the reader built into one with fewer nodes by folding, pattern matching and
 * fusing. A Rewriter owns the graph and runs its passes in a fixed order, because each pass relies
 * on operators the later ones would replace. A removed node is only marked dead, so node indices
 * and pointers stay valid until the final compaction. The reader and producer tables are rebuilt
 * after each change to the graph, and the matches rely on them being current.
 */
#include "platform/nn/graph_rewrite.hpp"

#include <cmath>

#include "platform/nn/ops/eltwise.hpp"

namespace tolvo::nn::detail {
namespace {

class Rewriter {
 public:
  // g_ is declared before dead_, so it is already filled when dead_ takes its size from it.
  explicit Rewriter(Graph graph) : g_(std::move(graph)), dead_(g_.nodes.size(), false) { index(); }

  Graph run() {
    // Must come before the other passes: a constant Mul or Add turned into an Eltwise would no
    // longer be recognised by fold.
    fold_into_convolutions();
    // Whole patterns first: their inner Add and Mul would otherwise become linear steps.
    for (std::size_t n = 0; n < g_.nodes.size(); ++n)
      if (!dead_[n] && (match_hard_swish(n) || match_swish(n))) index();
    for (std::size_t n = 0; n < g_.nodes.size(); ++n)
      if (!dead_[n] && match_scalar_affine(n)) index();
    // Going in execution order lets a run of activations collapse in one pass. Once the first has
    // joined its convolution, the next finds that convolution as its own producer.
    for (std::size_t n = 0; n < g_.nodes.size(); ++n)
      if (!dead_[n] && fuse_activation(n)) index();
    // Compacting waits until here because dead_, producer_ and kill all rely on unchanged node
    // positions.
    std::vector<Node> kept;
    for (std::size_t n = 0; n < g_.nodes.size(); ++n)
      if (!dead_[n]) kept.push_back(std::move(g_.nodes[n]));
    g_.nodes = std::move(kept);
    // Looks at g_.nodes without checking dead_, so it needs the compacted list.
    release_unread_constants();
    return std::move(g_);
  }

 private:
  void index() {
    // Counts reads rather than readers: a node computing x * x adds 2 for x, so x does not pass
    // for a value read once.
    consumers_.assign(g_.names.size(), 0);
    producer_.assign(g_.names.size(), -1);
    for (std::size_t n = 0; n < g_.nodes.size(); ++n) {
      if (dead_[n]) continue;
      for (int in : g_.nodes[n].inputs)
        if (in >= 0) ++consumers_[in];
      for (int out : g_.nodes[n].outputs)
        if (out >= 0) producer_[out] = static_cast<int>(n);
    }
    // With 2 added the count can never be exactly 1, the only count that permits folding.
    for (int out : g_.outputs) consumers_[out] += 2;  // a graph output is never folded away
  }

  // Folding leaves the original weights, batch-norm parameters and fused bounds behind; the rewritten
  // graph never reads them again, so they would only hold a second copy of the weights.
  void release_unread_constants() {
    std::vector<bool> read(g_.constants.size(), false);
    for (const Node& node : g_.nodes)
      for (int in : node.inputs)
        if (in >= 0) read[in] = true;
    for (int out : g_.outputs) read[out] = true;
    for (std::size_t id = 0; id < read.size(); ++id)
      if (!read[id]) g_.constants[id].reset();
  }

  // The node that produces `value` when it is read by exactly one node.
  Node* sole_producer(int value, const char* op) {
    // Rules out omitted inputs, values with several reads, and graph inputs or constants, which no
    // node produces.
    if (value < 0 || consumers_[value] != 1 || producer_[value] < 0) return nullptr;
    Node& node = g_.nodes[producer_[value]];
    return node.op == op && !node.internal ? &node : nullptr;
  }

  std::optional<float> scalar(int value) const {
    const HostTensor* t = g_.constant(value);
    // Accepts shape [] or [1]. A one-element constant of higher rank could, by broadcasting, give
    // the result more dimensions than the other operand.
    if (!t || !t->is_float() || t->floats.size() != 1 || t->shape.size() > 1) return std::nullopt;
    return t->floats[0];
  }

  // For a binary node with one float scalar constant operand: the other operand and the scalar.
  std::optional<std::pair<int, float>> with_scalar(const Node& node, bool scalar_may_lead) const {
    if (node.inputs.size() != 2) return std::nullopt;
    // Refuses two constant operands, so the returned value is one computed or fed in at run time.
    if (auto s = scalar(node.inputs[1]); s && !g_.constant(node.inputs[0])) return std::pair{node.inputs[0], *s};
    // Callers allow a leading scalar only where the order does not matter: 6 / x is not x / 6.
    if (scalar_may_lead)
      if (auto s = scalar(node.inputs[0]); s && !g_.constant(node.inputs[1])) return std::pair{node.inputs[1], *s};
    return std::nullopt;
  }

  void replace_with_eltwise(std::size_t n, int input, EltwiseOp op) {
    // The new node takes over slot n and the old output id, so later readers need no change.
    // References that callers hold to this slot see the new node afterwards.
    Node& node = g_.nodes[n];
    Node fused;
    fused.op = "Eltwise";
    fused.name = node.name;
    fused.internal = true;
    fused.inputs = {input};
    fused.outputs = {node.outputs.at(0)};
    fused.post_ops = {op};
    node = std::move(fused);
  }

  // The position comes from pointer arithmetic, so the node must be an element of g_.nodes.
  void kill(const Node* node) { dead_[node - g_.nodes.data()] = true; }

  // x * Clip(x + 3, 0, 6) / 6
  bool match_hard_swish(std::size_t n) {
    // Matches backwards from the Div. With x = 1 the pattern gives 1 * Clip(4, 0, 6) / 6 = 0.667.
    const Node& div = g_.nodes[n];
    if (div.op != "Div" || div.outputs.size() != 1) return false;
    auto by = with_scalar(div, false);
    if (!by || by->second != 6.0f) return false;
    Node* mul = sole_producer(by->first, "Mul");
    if (!mul || mul->inputs.size() != 2) return false;
    // The model may write the Mul operands in either order, so each side is tried as x.
    for (int side = 0; side < 2; ++side) {
      const int x = mul->inputs[side];
      Node* clip = sole_producer(mul->inputs[1 - side], "Clip");
      if (!clip || clip->inputs.empty()) continue;
      auto bounds = eltwise_of(*clip, g_);
      if (!bounds || !*bounds || (*bounds)->alpha != 0.0f || (*bounds)->beta != 6.0f) continue;
      Node* add = sole_producer(clip->inputs[0], "Add");
      if (!add) continue;
      auto shift = with_scalar(*add, true);
      // The Add must start from the very value that the Mul multiplies, otherwise this is another
      // function. That x has several reads is fine; only the values between the four nodes must
      // have a single one.
      if (!shift || shift->first != x || shift->second != 3.0f) continue;
      // Nothing is changed until the whole pattern has matched, so a failed attempt leaves the
      // graph as it was.
      kill(add), kill(clip), kill(mul);
      replace_with_eltwise(n, x, {Eltwise::hard_swish, 0, 0});
      return true;
    }
    return false;
  }

  // x * Sigmoid(x) or x * Sigmoid(x * 1)
  bool match_swish(std::size_t n) {
    const Node& mul = g_.nodes[n];
    if (mul.op != "Mul" || mul.inputs.size() != 2 || mul.outputs.size() != 1) return false;
    for (int side = 0; side < 2; ++side) {
      const int x = mul.inputs[side];
      Node* sigmoid = sole_producer(mul.inputs[1 - side], "Sigmoid");
      if (!sigmoid || sigmoid->inputs.size() != 1) continue;
      Node* unit = nullptr;
      // If Sigmoid does not read x directly, the only step accepted in between is a multiplication
      // of x by exactly 1.
      if (sigmoid->inputs[0] != x) {
        unit = sole_producer(sigmoid->inputs[0], "Mul");
        auto one = unit ? with_scalar(*unit, true) : std::nullopt;
        if (!one || one->first != x || one->second != 1.0f) continue;
      }
      if (unit) kill(unit);
      kill(sigmoid);
      replace_with_eltwise(n, x, {Eltwise::swish, 1.0f, 0});
      return true;
    }
    return false;
  }

  // x * a, x + b, x - b, x / a with a float scalar constant: one linear step.
  bool match_scalar_affine(std::size_t n) {
    const Node& node = g_.nodes[n];
    if (node.outputs.size() != 1) return false;
    const bool commutes = node.op == "Mul" || node.op == "Add";
    if (!commutes && node.op != "Sub" && node.op != "Div") return false;
    auto operand = with_scalar(node, commutes);
    if (!operand) return false;
    const float c = operand->second;
    // Starts as the identity and changes one coefficient: x - 3 gives beta -3, x / 4 gives alpha
    // 0.25. Division by zero has no such form and stays a Div.
    EltwiseOp op{Eltwise::linear, 1.0f, 0.0f};
    if (node.op == "Mul") op.alpha = c;
    else if (node.op == "Add") op.beta = c;
    else if (node.op == "Sub") op.beta = -c;
    else if (c != 0.0f) op.alpha = 1.0f / c;
    else return false;
    replace_with_eltwise(n, operand->first, op);
    return true;
  }

  // Two linear steps in a row become one.
  static void append_merged(std::vector<EltwiseOp>& chain, const EltwiseOp& op) {
    if (!chain.empty() && chain.back().kind == Eltwise::linear && op.kind == Eltwise::linear) {
      EltwiseOp& last = chain.back();
      // Substitutes the earlier step into the later one: 2x + 3 followed by 4y + 1 becomes 8x +
      // 13, since 4 * 3 + 1 = 13.
      last.beta = op.alpha * last.beta + op.beta;
      last.alpha *= op.alpha;
      return;
    }
    chain.push_back(op);
  }

  // oneDNN 2.6 convolutions compute wrong results with longer eltwise post-op chains (seen with
  // hardswish followed by two linear steps); the rest of such a chain runs as its own kernel.
  static constexpr std::size_t max_convolution_post_ops = 2;

  static std::size_t dnnl_steps(const std::vector<EltwiseOp>& chain) {
    std::size_t steps = 0;
    // Counts what oneDNN will be given, as dnnl_eltwise may turn one function into several steps.
    for (const EltwiseOp& op : chain) steps += dnnl_eltwise(op).size();
    return steps;
  }

  static bool is_activation(const Node& node) {
    static const char* ops[] = {"Relu", "LeakyRelu", "Sigmoid", "HardSigmoid", "HardSwish", "Tanh", "Clip"};
    // Internal Eltwise nodes qualify too, so recognised patterns and linear steps can be fused
    // like activations from the model.
    if (node.internal) return node.op == "Eltwise";
    for (const char* op : ops)
      if (node.op == op) return true;
    return false;
  }

  // An activation whose input comes only from a convolution or another activation joins it.
  bool fuse_activation(std::size_t n) {
    Node& act = g_.nodes[n];
    if (!is_activation(act) || act.inputs.empty() || act.outputs.size() != 1) return false;
    const int in = act.inputs[0];
    if (in < 0 || consumers_[in] != 1 || producer_[in] < 0) return false;
    Node& source = g_.nodes[producer_[in]];
    const bool conv = (source.op == "Conv" || source.op == "ConvTranspose") && !source.internal;
    if (!conv && !(source.internal && source.op == "Eltwise")) return false;
    if (source.outputs.size() != 1) return false;
    std::vector<EltwiseOp> ops;
    if (!act.internal) {
      auto op = eltwise_of(act, g_);
      // An activation that eltwise_of cannot express stays a separate node.
      if (!op || !*op) return false;
      ops.push_back(**op);
    }
    // For an internal Eltwise the functions are stored here rather than in its operator name.
    ops.insert(ops.end(), act.post_ops.begin(), act.post_ops.end());
    // Works on a copy, so a refusal by the length limit below leaves the source node unchanged.
    std::vector<EltwiseOp> chain = source.post_ops;
    for (const EltwiseOp& op : ops) append_merged(chain, op);
    // The limit binds convolutions only; a chain held by a separate Eltwise node may grow longer.
    if (conv && dnnl_steps(chain) > max_convolution_post_ops) return false;
    source.post_ops = std::move(chain);
    // The source now writes the activation's output id directly, and later readers keep their
    // inputs.
    source.outputs[0] = act.outputs[0];
    dead_[n] = true;
    return true;
  }

  // Convolution followed by BatchNormalization, or by Mul/Add with per-channel constants.
  void fold_into_convolutions() {
    for (std::size_t n = 0; n < g_.nodes.size(); ++n) {
      if (dead_[n]) continue;
      Node& next = g_.nodes[n];
      if (next.inputs.empty() || next.outputs.size() != 1) continue;
      int in = next.inputs[0];
      Node* conv = sole_producer(in, "Conv");
      if (!conv) conv = sole_producer(in, "ConvTranspose");
      // Mul and Add may also name the convolution as second operand; for BatchNormalization only
      // input 0 carries the data.
      if (!conv && (next.op == "Mul" || next.op == "Add") && next.inputs.size() == 2) {
        in = next.inputs[1];
        conv = sole_producer(in, "Conv");
        if (!conv) conv = sole_producer(in, "ConvTranspose");
      }
      // Scaling the weights is only right while nothing is applied between the convolution and
      // this node.
      if (!conv || conv->outputs.size() != 1 || !conv->post_ops.empty()) continue;
      if (fold(*conv, next, in)) {
        // Since the convolution takes over this output, a following BatchNormalization, Mul or Add
        // can fold into it as well.
        conv->outputs[0] = next.outputs[0];
        dead_[n] = true;
        index();
      }
    }
  }

  bool fold(Node& conv, const Node& next, int conv_out) {
    const HostTensor* w = g_.constant(conv.input(1));
    if (!w || !w->is_float() || w->shape.size() != 4) return false;
    const HostTensor* b = conv.input(2) >= 0 ? g_.constant(conv.input(2)) : nullptr;
    if (conv.input(2) >= 0 && (!b || !b->is_float())) return false;
    const bool transposed = conv.op == "ConvTranspose";
    auto groups = conv.int_attr("group", 1);
    // The cap keeps the channel product below within int64: a dimension of 2^31 times 2^20 groups
    // is 2^51.
    if (!groups || *groups < 1 || *groups > (int64_t{1} << 20)) return false;
    // Malformed weights are left for planning to refuse with a proper message.
    if (transposed && w->shape[0] % *groups != 0) return false;
    // Conv weights start with the output channels, ConvTranspose weights with the input channels
    // followed by outputs per group. Transposed weights [8,3,h,w] with 2 groups thus have 6 output
    // channels.
    const int64_t out_channels = transposed ? w->shape[1] * *groups : w->shape[0];
    if (out_channels <= 0 || element_count(w->shape) == 0) return false;
    if (b && (b->floats.size() != static_cast<std::size_t>(out_channels))) return false;

    // Identity values, so that Mul leaves the shift at 0 and Add leaves the scale at 1.
    std::vector<float> scale(static_cast<std::size_t>(out_channels), 1.0f), shift(static_cast<std::size_t>(out_channels), 0.0f);
    if (next.op == "BatchNormalization") {
      if (next.inputs.size() != 5) return false;
      std::vector<std::vector<float>> p;
      // Inputs 1 to 4 are scale, offset, mean and variance, stored as p[0] to p[3].
      for (int i = 1; i <= 4; ++i) {
        const HostTensor* t = g_.constant(next.inputs[i]);
        if (!t || !t->is_float() || t->floats.size() != static_cast<std::size_t>(out_channels)) return false;
        p.push_back(t->floats);
      }
      auto eps = next.float_attr("epsilon", 1e-5f);
      if (!eps) return false;
      for (int64_t c = 0; c < out_channels; ++c) {
        // Rewrites (v - mean) / sqrt(var + eps) * scale + offset as v * scale[c] + shift[c]. With
        // scale 2, offset 5, mean 3, variance 4 and eps ignored, the factor is 1 and the shift 2,
        // so v = 7 gives 9 either way.
        scale[c] = p[0][c] / std::sqrt(p[3][c] + *eps);
        shift[c] = p[1][c] - p[2][c] * scale[c];
      }
    } else if (next.op == "Mul" || next.op == "Add") {
      const int other = next.inputs[0] == conv_out ? next.inputs[1] : next.inputs[0];
      auto per_channel = channel_values(other, out_channels);
      if (!per_channel) return false;
      (next.op == "Mul" ? scale : shift) = *per_channel;
    } else {
      return false;
    }
    // y = conv(x) * scale + shift: scale each output channel's weights and bias.
    HostTensor new_w = *w;
    const int64_t k = w->shape[2] * w->shape[3];
    if (transposed) {
      // Input channel i belongs to group i / icg, and each group has ocg outputs of its own. For
      // weights [4,3,h,w] in 2 groups, i = 2 and o = 1 belong to output channel 1 * 3 + 1 = 4.
      const int64_t ocg = w->shape[1], icg = w->shape[0] / *groups;
      for (int64_t i = 0; i < w->shape[0]; ++i)
        for (int64_t o = 0; o < ocg; ++o)
          for (int64_t s = 0; s < k; ++s) new_w.floats[(i * ocg + o) * k + s] *= scale[(i / icg) * ocg + o];
    } else {
      // The values of one output channel lie together: weights [8,4,3,3] have 36 per channel.
      const int64_t per_out = element_count(w->shape) / out_channels;
      for (int64_t o = 0; o < out_channels; ++o)
        for (int64_t s = 0; s < per_out; ++s) new_w.floats[o * per_out + s] *= scale[o];
    }
    HostTensor new_b;
    new_b.shape = {out_channels};
    new_b.floats.resize(static_cast<std::size_t>(out_channels));
    // The old bias is scaled too, being part of the convolution's output: bias 2, scale 3 and
    // shift 1 give 7.
    for (int64_t o = 0; o < out_channels; ++o) new_b.floats[o] = (b ? b->floats[o] : 0.0f) * scale[o] + shift[o];
    // A copy, because adding constants grows g_.names and could invalidate a reference into it.
    const std::string base = g_.names[conv_out];
    // The old weights are not edited in place, as another node may share them. w and b must not be
    // used from here on, since adding a constant can move the stored ones.
    const int w_id = g_.add_constant(base + "#folded_weights", std::move(new_w));
    const int b_id = g_.add_constant(base + "#folded_bias", std::move(new_b));
    conv.inputs.resize(3);
    conv.inputs[1] = w_id;
    conv.inputs[2] = b_id;
    consumers_.resize(g_.names.size(), 0);
    producer_.resize(g_.names.size(), -1);
    return true;
  }

  // A constant that broadcasts along the channel axis only: a scalar, [C,1,1] or [1,C,1,1].
  std::optional<std::vector<float>> channel_values(int value, int64_t channels) const {
    const HostTensor* t = g_.constant(value);
    if (!t || !t->is_float()) return std::nullopt;
    if (t->floats.size() == 1 && t->shape.size() <= 1) return std::vector<float>(static_cast<std::size_t>(channels), t->floats[0]);
    // A plain [C] also has the right count but is refused by the shape test below: broadcasting
    // would line it up with the width, not the channels.
    if (t->floats.size() != static_cast<std::size_t>(channels)) return std::nullopt;
    const Shape& s = t->shape;
    const bool nchw = (s.size() == 4 && s[0] == 1 && s[1] == channels && s[2] == 1 && s[3] == 1) ||
                      (s.size() == 3 && s[0] == channels && s[1] == 1 && s[2] == 1);
    if (!nchw) return std::nullopt;
    return t->floats;
  }

  Graph g_;
  std::vector<bool> dead_;
  std::vector<int> consumers_;
  // Index of the live node writing each value, or -1 for graph inputs and constants.
  std::vector<int> producer_;
};

}  // namespace

Graph rewrite_for_fast_kernels(Graph graph) { return Rewriter(std::move(graph)).run(); }

}  // namespace tolvo::nn::detail
