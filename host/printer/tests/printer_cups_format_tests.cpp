// Printer 0 on real CUPS queues, as text or raw documents: a PDF queue (cups-filters' Generic
// PDF printer driver on a file) gets pages from a burst of text, a pass-through queue gets
// the bytes, and --printer-format decides whatever the bytes are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/printer/tests/cups_fixture.h"

namespace {

const char text_format[] = "text/plain";
const char raw_format[] = "application/vnd.cups-raw";

class CupsFormats : public CupsTest {
 protected:
  void SetUp() override {
    CupsTest::SetUp();
    if (IsSkipped()) return;
    std::string why = cups_test_server::pdf_unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(server.add_pdf_queue("Paper", &why)) << why;
  }
  // Prints one burst on the queue and waits for its job to be done.
  void print_job(const std::string& queue, printer_format format, const std::string& bytes) {
    printer_cups_settings s = settings(queue);
    s.format = format;
    open_port(s);
    print(bytes);
    close_port();
    ASSERT_TRUE(eventually([&] {
      cups_test_server::job_counts j = server.jobs(queue);
      return j.active == 0 && j.completed + j.other > 0;
    })) << server.log_tail();
  }
};

// Three pages of a memo as the spooler sends them: tabs expanded, pages ended by form feeds,
// lines by CR LF.
std::string three_pages() {
  std::string text;
  for (int page = 1; page <= 3; page++) {
    for (int line = 1; line <= 20; line++)
      text += "Page " + std::to_string(page) + ", line " + std::to_string(line) +
              ":        the quick brown fox jumps over the lazy dog\r\n";
    text += "\f";
  }
  return text;
}

TEST_F(CupsFormats, TextOnAPdfPrinterComesOutAsItsPages) {
  print_job("Paper", printer_format::automatic, three_pages());
  EXPECT_EQ(server.job_formats("Paper"), std::vector<std::string>{text_format});
  EXPECT_EQ(server.jobs("Paper").completed, 1) << server.log_tail();
  cups_test_server::pdf_facts pdf = server.pdf_printed("Paper");
  ASSERT_EQ(pdf.why, "");
  EXPECT_EQ(pdf.pages, 3);
  ASSERT_EQ(pdf.dark_pixels.size(), 3u);
  for (size_t page = 0; page < pdf.dark_pixels.size(); page++)
    EXPECT_GT(pdf.dark_pixels[page], 200) << "page " << page + 1 << " is blank";
}

// What each burst goes as: text only when every byte is text and the queue converts text,
// unless the option decides. A pass-through queue gets the bytes whatever they are.
TEST_F(CupsFormats, EachBurstGoesAsTextOrRawByItsBytesTheQueueAndTheOption) {
  std::string late_escape(40000, 'x');  // text for longer than a chunk, then a printer code
  late_escape +=
      "\x1b"
      "E";
  struct format_case {
    const char* queue;
    printer_format format;
    std::string bytes;
    const char* sent_as;
  };
  const format_case cases[] = {
      {"Paper", printer_format::automatic, "plain\ttext\r\n\b_\f", text_format},
      {"Paper", printer_format::automatic, "\x1b(s3B bold", raw_format},
      {"Paper", printer_format::automatic, std::string("nul\0here", 8), raw_format},
      {"Paper", printer_format::automatic, late_escape, raw_format},
      {"Paper", printer_format::automatic, "caf\xe9 \xc3\xa9t\xc3\xa9\r\n", text_format},
      {"Paper", printer_format::text, "\x1b(s3B bold", text_format},
      {"Paper", printer_format::raw, "plain text\r\n", raw_format},
      {"Desk", printer_format::automatic, "plain text\r\n\f", raw_format},
      {"Desk", printer_format::automatic, "\x1b(s3B bold", raw_format},
  };
  std::vector<std::string> expected[2];
  std::string desk_bytes;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.bytes.substr(0, 20));
    bool desk = std::string(k.queue) == "Desk";
    print_job(k.queue, k.format, k.bytes);
    expected[desk].push_back(k.sent_as);
    EXPECT_EQ(server.job_formats(k.queue), expected[desk]);
    if (desk) {
      desk_bytes += k.bytes;
      ASSERT_TRUE(server.wait_printed("Desk", desk_bytes.size(), 20000)) << server.log_tail();
      EXPECT_EQ(server.printed("Desk"), desk_bytes);
    }
  }
}

}  // namespace
