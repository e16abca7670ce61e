/*
 * Writes an overlay state as one flat JSON object, with the stage first and then whatever that
 * stage carries.
 */
#include "src/overlay/capture_result.hpp"

namespace tolvo::json {
namespace {

// Merges one lambda per stage into a single visitor; a stage without a matching lambda makes
// std::visit fail to compile.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Writes keys and values into the object the caller has already begun. The keys come from the
// Record's field list, and each one is written, so an absent user still has its key.
void encode_result_keys(Writer& w, const overlay::CaptureResult& result) {
  std::apply(
      [&](const auto&... field) {
        ((w.key(field.name), Codec<typename std::decay_t<decltype(field)>::Member>::encode(w, result.*(field.member))),
         ...);
      },
      Record<overlay::CaptureResult>::fields());
}

}  // namespace

void Codec<overlay::OverlayState>::encode(Writer& w, const overlay::OverlayState& state) {
  using S = overlay::OverlayState;
  w.begin_object();
  w.key("stage");
  std::visit(Overloaded{[&](const S::Capturing&) { w.string("capturing"); },
                        [&](const S::Analyzing&) { w.string("analyzing"); },
                        [&](const S::Done& done) {
                          w.string("done");
                          encode_result_keys(w, done.result);
                        },
                        [&](const S::Error& error) {
                          w.string("error");
                          w.key("message");
                          w.string(error.message);
                        }},
             state.stage);
  w.end_object();
}

}  // namespace tolvo::json
