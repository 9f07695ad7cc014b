// Adding files to the queue: "Add Name..." through the file picker, and message 100 from
// another program, which the shell hands to spl_add_file and then answers with spl_reply.
#include "platform/abi/messages.h"
#include "platform/xol.h"
#include "shell/shell.h"
#include "shell/util.h"
#include "spooler/spooler.h"

char spool_dir_mask[spool_dir_mask_bytes];
char spool_pick[spool_pick_bytes];
char spool_full_name[spool_full_name_bytes];

const char spool_refused_alert[] =
    "[1][The Print Spooler is only able to|directly print text files.  If you wish|to print a "
    "graphic file in background,|go to the QUILLO application, and select|the Print in "
    "Background option.][  OK  ]";

// A slot holds 71 characters; a longer name is refused rather than shortened, since a
// shortened path names another file. From the picker the user is told why.
const char spool_too_long_alert[] =
    "[1][The Print Spooler keeps names of up|to 71 characters, and this file's name|with "
    "its directory is longer.][  OK  ]";

namespace {

const char* const refused_extensions[] = {"XOL", "RUV", "ZYT"};

int16_t bounded_len(const char* s, int size) {
  int16_t n = 0;
  while (n < size && s[n] != 0) n++;
  return n;
}

}  // namespace

void spl_add_name() {
  spool_pick[0] = 0;
  int16_t confirmed = 0;
  xol_pick_file(spool_dir_mask, spool_pick, &confirmed);
  // The picker writes both buffers; whatever it left, they end within their sizes.
  spool_dir_mask[spool_dir_mask_bytes - 1] = 0;
  spool_pick[spool_pick_bytes - 1] = 0;
  if (confirmed == 0 || spool_pick[0] == 0 || spool_dir_mask[0] == 0) return;

  // The directory of the mask, then the picked name in place of the mask's last part.
  int16_t dir_len = 0;
  for (int16_t i = 0; spool_dir_mask[i] != 0; i++) {
    if (spool_dir_mask[i] == '\\' || spool_dir_mask[i] == ':')
      dir_len = static_cast<int16_t>(i + 1);
  }
  mem_copy(spool_full_name, spool_dir_mask, static_cast<uint16_t>(dir_len));
  str_copy(spool_full_name + dir_len, spool_pick);

  if (spl_is_text(spool_pick) == 0) {
    xol_alert(1, spool_refused_alert);
    return;
  }
  uint16_t length = static_cast<uint16_t>(str_len(spool_full_name));
  if (length >= spool_slot_bytes) {
    xol_alert(1, spool_too_long_alert);
    return;
  }
  spl_add_file(length, spool_full_name, sizeof spool_full_name, 1, 0);
}

int16_t spl_is_text(const char* name) {
  const char* p = name + str_len(name);
  while (p != name && *p != '.' && *p != '\\') p--;
  if (*p != '.') return 1;
  char ext[4];
  int n = 0;
  while (n < 3 && p[1 + n] != 0) {
    ext[n] = to_upper(p[1 + n]);
    n++;
  }
  ext[n] = 0;
  for (const char* refused : refused_extensions) {
    if (str_equal(ext, refused)) return 0;
  }
  return 1;
}

char* spl_free_slot() {
  for (auto& slot : spool_slots) {
    if (slot[0] == 0) return slot;
  }
  return nullptr;
}

// The name must be what the sender says it is: length characters, none of them zero, and
// its terminator within the bytes that may be read there. A request that breaks any of
// these is refused, as is one of length 0 (its slot would look free while queued) or one
// longer than a slot (shortening it would name another file). 0 copies prints one.
void spl_add_file(uint16_t length, const char* name, uint32_t readable, uint16_t copies,
                  int16_t delete_after) {
  bool sound = name != nullptr && length != 0 && length < spool_slot_bytes && readable > length &&
               bounded_len(name, length + 1) == length;
  char* s = sound && spool_count < spool_max ? spl_free_slot() : nullptr;
  if (s != nullptr) {
    mem_copy(s, name, static_cast<uint16_t>(length + 1));
    int16_t k = spool_count;
    spool_queue.name[k] = s;
    spool_queue.delete_after[k] = delete_after;
    spool_queue.copies[k] = copies == 0 ? 1 : copies;
    spool_queue.text_mode[k] = spl_is_text(s);
    if (spool_count == 0) spl_start_job(s, spool_queue.text_mode[k]);
    spool_count++;
  }
  spl_update_buttons();
  spl_refresh(spool_obj_list);
}

void spl_reply(int16_t receiver) {
  int16_t msg[msg_words] = {msg_print_reply, ap_id, 0, 0, 0, 0, 0, 0};
  xol_send(receiver, 16, msg);
}
