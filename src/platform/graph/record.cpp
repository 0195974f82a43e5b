// Recording of drawing operations for layout tests.
#include "platform/graph/graph.h"
#include "platform/graph/state.h"

namespace graph {
namespace {

bool g_recording = false;
std::vector<Op> g_ops;

}  // namespace

// Name, arguments and text are copied into the entry, so it outlives the caller's buffers.
void record_op(std::string_view name, std::initializer_list<int> args, std::string_view text) {
  if (!g_recording) return;
  g_ops.push_back(Op{std::string(name), std::vector<int>(args), std::string(text)});
}

// Switching off keeps the operations recorded so far; they stay until clear_recorded.
void record(bool on) { g_recording = on; }
const std::vector<Op>& recorded() { return g_ops; }
void clear_recorded() { g_ops.clear(); }

}  // namespace graph
