/*
 * Stands in for DOS, the printer and the window environment so that the spooler runs unchanged in
 * a test. fake::reset puts dos and printer into the interrupt vectors and hands env to the
 * environment fake; the spooler's calls then land in these handlers, which answer from the
 * variables a test has set and record what was asked. SpoolerTest::SetUp resets this host first
 * and then builds the spooler's tree, because the build already calls on it. The state is global,
 * so a test that skips the reset would see what the last one left.
 */
#include "spooler/tests/fake_host.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/abi/far.h"
#include "platform/interrupts.h"
#include "platform/os.h"
#include "platform/tests/xol_fake.h"
#include "platform/xol.h"
#include "shell/shell.h"
#include "spooler/spooler.h"

namespace fake {

std::map<std::string, std::string> files;
std::vector<std::string> deleted;
int open_handles;
int opens;
uint8_t drive;
int failing_reads;

std::string printed;
std::deque<uint8_t> status_script;
std::deque<bool> timeout_script;
std::function<void(size_t)> on_printed;

std::vector<sent_message> sent;
std::vector<state_change> state_changes;
std::vector<std::string> alerts;
std::vector<std::string> pick_paths;
std::function<bool(char*, char*)> picker;
int16_t pointer_x, pointer_y, pointer_buttons, pointer_shift;
int16_t rubber_w, rubber_h;
std::vector<std::vector<int16_t>> rubber_calls;

namespace {

// Keeps the name and not the contents, so a file removed while it is open is noticed at the next
// read, which fails with code 5.
struct open_file {
  std::string name;
  uint32_t pos;
};
std::map<uint16_t, open_file> handles;
uint16_t next_handle;

std::string name_at(uint16_t seg, uint16_t off) {
  uint32_t readable = 0;
  auto* p = static_cast<const char*>(far_resolve(seg, off, &readable));
  std::string s;
  if (p == nullptr) return s;
  for (uint32_t i = 0; i < readable && p[i] != 0; i++) s += p[i];
  return s;
}

void fail(cpu_regs& r, uint16_t code) {
  r.ax = code;
  r.flags |= cpu_carry;
}

void dos(cpu_regs& r) {
  // Carry is how DOS reports failure. It is cleared up front, so a case that succeeds need not
  // touch it and fail sets it again.
  r.flags &= static_cast<uint16_t>(~cpu_carry);
  switch (reg_hi(r.ax)) {
    case 0x19:  // current drive
      reg_set_lo(r.ax, drive);
      break;
    case 0x3D: {  // open
      std::string name = name_at(r.ds, r.dx);
      if (files.count(name) == 0) return fail(r, 2);
      // Numbers go up with each open and are not handed out again on close, so a call on a closed
      // handle fails with code 6.
      uint16_t h = next_handle++;
      handles[h] = {name, 0};
      open_handles++;
      opens++;
      r.ax = h;
      break;
    }
    case 0x3E:  // close
      if (handles.erase(r.bx) == 0) return fail(r, 6);
      open_handles--;
      break;
    case 0x3F: {  // read
      auto it = handles.find(r.bx);
      if (it == handles.end()) return fail(r, 6);
      // A scripted failure leaves the position alone, so a retry reads the same bytes.
      if (failing_reads > 0) {
        failing_reads--;
        return fail(r, 30);  // read fault
      }
      uint32_t room = 0;
      auto* buffer = static_cast<char*>(far_resolve(r.ds, r.dx, &room));
      EXPECT_GE(room, r.cx) << "the read buffer is smaller than the count";
      auto f = files.find(it->second.name);
      if (f == files.end()) return fail(r, 5);
      const std::string& data = f->second;
      uint32_t n = 0;
      // Stops at the count, the buffer or the end of the data, whichever comes first. A 100-byte
      // file read with a count of 512 gives 100, and the next read gives 0 with carry clear, which
      // is the end of the file.
      while (n < r.cx && n < room && it->second.pos + n < data.size()) {
        buffer[n] = data[it->second.pos + n];
        n++;
      }
      it->second.pos += n;
      r.ax = static_cast<uint16_t>(n);
      break;
    }
    case 0x41: {  // delete
      std::string name = name_at(r.ds, r.dx);
      // Noted before the lookup, so deleted also holds names whose deletion failed.
      deleted.push_back(name);
      if (files.erase(name) == 0) return fail(r, 2);
      break;
    }
    case 0x42: {  // seek
      auto it = handles.find(r.bx);
      if (it == handles.end()) return fail(r, 6);
      EXPECT_EQ(reg_lo(r.ax), 0) << "the spooler seeks from the start";
      // CX is the high word and DX the low one: 1 and 2 give 65538. A position past the end is
      // accepted, and the next read returns 0 bytes.
      it->second.pos = (static_cast<uint32_t>(r.cx) << 16) | r.dx;
      r.dx = static_cast<uint16_t>(it->second.pos >> 16);
      r.ax = static_cast<uint16_t>(it->second.pos & 0xFFFF);
      break;
    }
    default:
      break;
  }
}

void printer(cpu_regs& r) {
  EXPECT_EQ(r.dx, 0);
  if (reg_hi(r.ax) == 0x02) {
    uint8_t status = 0x90;
    if (!status_script.empty()) {
      status = status_script.front();
      status_script.pop_front();
    }
    reg_set_hi(r.ax, status);
  } else if (reg_hi(r.ax) == 0x00) {
    bool timeout = false;
    if (!timeout_script.empty()) {
      timeout = timeout_script.front();
      timeout_script.pop_front();
    }
    if (timeout) {
      reg_set_hi(r.ax, 0x91);  // a byte that timed out did not reach the paper
      return;
    }
    printed += static_cast<char>(reg_lo(r.ax));
    reg_set_hi(r.ax, 0x90);
    // Runs after the byte is added, so the count includes it; a test can use this to change things
    // in the middle of a job.
    if (on_printed) on_printed(printed.size());
  }
}

void origin(const xol_object* tree, int16_t o, int16_t* x, int16_t* y) {
  xol_fake_origin(tree, o, x, y);
}

// The last object hit in drawing order, as the environment finds it.
int16_t find(const xol_object* tree, int16_t o, int depth, int16_t x, int16_t y) {
  int16_t ox, oy;
  origin(tree, o, &ox, &oy);
  // The right and bottom edges lie outside: a width of 160 at x 16 covers 16 to 175. A point
  // outside an object is not looked for in its children.
  if (x < ox || y < oy || x >= ox + tree[o].w || y >= oy + tree[o].h) return -1;
  int16_t hit = o;
  if (depth > 0) {
    // The last child's next leads back to the parent, which ends the loop. A later sibling
    // replaces an earlier hit because it is drawn on top.
    for (int16_t c = tree[o].head; c >= 0 && c != o; c = tree[c].next) {
      int16_t h = find(tree, c, depth - 1, x, y);
      if (h >= 0) hit = h;
    }
  }
  return hit;
}

void env(const xol_fake_call& call, xol_fake_reply& reply) {
  const std::vector<int16_t>& in = call.in;
  int16_t* out = reply.out;
  xol_object* tree = call.tree();
  switch (call.op) {
    case xol_op_send: {
      auto* words = static_cast<const int16_t*>(call.addr[0]);
      // The length is in bytes, so 16 gives 8 words. They are copied because the sender may reuse
      // its buffer.
      sent.push_back({in[0], in[1], std::vector<int16_t>(words, words + in[1] / 2)});
      break;
    }
    case xol_op_find:
      out[0] = find(tree, in[0], in[1], in[2], in[3]);
      break;
    case xol_op_origin:
      origin(tree, in[0], &out[1], &out[2]);
      break;
    case xol_op_set_state:
      tree[in[0]].state = static_cast<uint16_t>(in[6]);
      state_changes.push_back({in[0], static_cast<uint16_t>(in[6])});
      break;
    case xol_op_alert:
      alerts.emplace_back(static_cast<const char*>(call.addr[0]));
      break;
    case xol_op_rubber_box:
      rubber_calls.push_back({in[0], in[1], in[2], in[3]});
      out[1] = rubber_w;
      out[2] = rubber_h;
      break;
    case xol_op_pointer_state:
      out[1] = pointer_x;
      out[2] = pointer_y;
      out[3] = pointer_buttons;
      out[4] = pointer_shift;
      break;
    case xol_op_pick_file: {
      auto* path = static_cast<char*>(call.addr[0]);
      auto* name = static_cast<char*>(call.addr[1]);
      pick_paths.emplace_back(path);
      // With no picker set, the answer is the same as a cancelled one.
      out[1] = picker && picker(path, name) ? 1 : 0;
      break;
    }
    case xol_op_fix_object:
      xol_fake_fix(tree, in[0], 8, 16);
      break;
    default:
      break;
  }
}

}  // namespace

void reset() {
  files.clear();
  deleted.clear();
  handles.clear();
  next_handle = 5;
  open_handles = 0;
  opens = 0;
  drive = 2;
  failing_reads = 0;
  printed.clear();
  status_script.clear();
  timeout_script.clear();
  on_printed = nullptr;
  sent.clear();
  state_changes.clear();
  alerts.clear();
  pick_paths.clear();
  picker = nullptr;
  pointer_x = pointer_y = pointer_buttons = pointer_shift = 0;
  rubber_w = rubber_h = 6;
  rubber_calls.clear();
  int_vectors[int_dos] = dos;
  int_vectors[int_printer] = printer;
  xol_fake_install(env);
  // Must follow the installation of printer above, so that the saved vector is the fake's.
  prn_save_vector();
}

void uninstall() {
  int_vectors[int_dos] = nullptr;
  int_vectors[int_printer] = nullptr;
  xol_fake_remove();
  prn_vector = nullptr;
}

void screen_rect(int16_t object, int16_t* x, int16_t* y, int16_t* w, int16_t* h) {
  origin(spool_tree, object, x, y);
  *w = spool_tree[object].w;
  *h = spool_tree[object].h;
}

}  // namespace fake

namespace {
xol_object pristine_tree[spool_objects];
const bool saved_tree = [] {
  // Taken once, before the tests run, because the build changes the tree in place: rebuild needs
  // the untouched coordinates to start from.
  std::memcpy(pristine_tree, spool_tree, sizeof spool_tree);
  return true;
}();
}  // namespace

void SpoolerTest::SetUp() {
  ASSERT_TRUE(saved_tree);
  fake::reset();
  rebuild(1);
}

void SpoolerTest::rebuild(int16_t planes) {
  std::memcpy(spool_tree, pristine_tree, sizeof spool_tree);
  std::memset(&spool_job, 0, sizeof spool_job);
  std::memset(spool_dir_mask, 0, sizeof spool_dir_mask);
  spool_last_char = 0;
  ap_id = 1;
  // Set before the build, which picks the root's look by it.
  screen_planes = planes;
  spool_wh = 0;
  EXPECT_EQ(spl_build_tree(), spool_tree);
  spool_tree[0].x = 16;
  spool_tree[0].y = 100;
  fake::sent.clear();
}

void SpoolerTest::queue(const std::string& name, const std::string& contents, uint16_t copies,
                        int16_t delete_after) {
  // The file must exist first: queueing into an empty queue opens it at once.
  fake::files[name] = contents;
  queue_name(name, copies, delete_after);
}

void SpoolerTest::queue_name(const std::string& name, uint16_t copies, int16_t delete_after) {
  std::string copy = name;
  spl_add_file(static_cast<uint16_t>(copy.size()), copy.c_str(),
               static_cast<uint32_t>(copy.size() + 1), copies, delete_after);
}

void SpoolerTest::pass() {
  if (spool_count == 0) return;
  // A step that returns 0 has finished the current job, and only then is the next one started.
  if (spl_print_step() == 0) spl_next_job();
}

bool SpoolerTest::print_all(long passes) {
  for (long i = 0; i < passes && spool_count != 0; i++) {
    pass();
    EXPECT_EQ(fake::open_handles, 0) << "a handle stayed open between steps";
  }
  return spool_count == 0;
}

std::vector<std::string> SpoolerTest::names() const {
  std::vector<std::string> v;
  for (int k = 0; k < spool_count; k++) v.emplace_back(spool_queue.name[k]);
  return v;
}

void SpoolerTest::expect_empty() const {
  EXPECT_EQ(spool_count, 0);
  // Goes over all the entries, not just those below spool_count, so that leftovers of removed ones
  // show up.
  for (int k = 0; k < spool_max; k++) {
    EXPECT_EQ(spool_queue.name[k], nullptr) << "entry " << k;
    EXPECT_EQ(spool_queue.copies[k], 0) << "entry " << k;
    EXPECT_EQ(spool_queue.delete_after[k], 0) << "entry " << k;
    EXPECT_EQ(spool_queue.text_mode[k], 0) << "entry " << k;
    EXPECT_EQ(spool_slots[k][0], 0) << "slot " << k;
    EXPECT_EQ(spool_lines[k][0], 0) << "line " << k;
  }
  EXPECT_EQ(fake::open_handles, 0);
}

void SpoolerTest::line_centre(int16_t object, int16_t* x, int16_t* y) const {
  int16_t w, h;
  // Gives the top left corner, to which half the size is added: object 14 at (32, 324), 128 by 16,
  // has its centre at (96, 332).
  fake::screen_rect(object, x, y, &w, &h);
  *x = static_cast<int16_t>(*x + w / 2);
  *y = static_cast<int16_t>(*y + h / 2);
}
