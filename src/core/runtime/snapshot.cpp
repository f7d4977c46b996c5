#include "core/runtime/snapshot.h"

#include <map>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/base/text_codec.h"
#include "core/monitor/figures.h"

namespace vantrell {

namespace {

void keepLast(std::deque<std::string>& record, std::string entry) {
    record.push_back(std::move(entry));
    while (record.size() > ActivityRecord::kKept) record.pop_front();
}

}  // namespace

void ActivityRecord::addSound(std::string file) { keepLast(sounds, std::move(file)); }

void ActivityRecord::addSms(std::string text) { keepLast(sms, std::move(text)); }

void ActivityRecord::addLogLine(std::string line) { keepLast(log, std::move(line)); }

namespace {

// Writes the snapshot's JSON text straight from the model, in the layout of nlohmann's dump with
// an indent of one blank: keys in byte order, a member or element per line, "[]" and "{}" when
// empty. A large member unit's lists hold hundreds of thousands of texts; a document tree of
// them would cost more than the polls themselves.
class SnapshotText {
  public:
    explicit SnapshotText(std::size_t expected) { out_.reserve(expected); }
    std::string take() { return std::move(out_); }

    void openObject(bool empty) { open('{', empty); }
    void closeObject(bool empty) { close('}', empty); }
    void openArray(bool empty) { open('[', empty); }
    void closeArray(bool empty) { close(']', empty); }

    // Starts the next member of an object.
    void key(std::string_view name) {
        item();
        text(name);
        out_ += ": ";
    }
    // Starts the next element of an array.
    void element() { item(); }

    // A string as nlohmann writes it with invalid UTF-8 replaced; texts that need no escape,
    // nearly all of them, are copied as they are.
    void text(std::string_view s) {
        if (plain(s)) {
            out_ += '"';
            out_ += s;
            out_ += '"';
        } else {
            out_ += nlohmann::json(std::string(s))
                        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
    }
    void boolean(bool b) { out_ += b ? "true" : "false"; }

    template <typename Texts>
    void texts(const Texts& all) {
        openArray(all.empty());
        for (const auto& s : all) {
            element();
            text(s);
        }
        closeArray(all.empty());
    }

  private:
    static bool plain(std::string_view s) {
        bool ascii = true;
        for (const char c : s) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20 || c == '"' || c == '\\') return false;
            ascii = ascii && u < 0x80;
        }
        return ascii || isValidUtf8(s);
    }
    void open(char bracket, bool empty) {
        out_ += bracket;
        if (!empty) {
            ++depth_;
            first_ = true;
        }
    }
    void close(char bracket, bool empty) {
        if (!empty) {
            --depth_;
            out_ += '\n';
            out_.append(depth_, ' ');
        }
        out_ += bracket;
        first_ = false;
    }
    void item() {
        out_ += first_ ? "\n" : ",\n";
        out_.append(depth_, ' ');
        first_ = false;
    }

    std::string out_;
    std::size_t depth_ = 0;
    bool first_ = false;
};

// About the length of the snapshot: each text with its quotes, separator and indent; one
// allocation instead of a doubling string's copies of megabytes.
std::size_t expectedLength(const MonitorModel& model, const ActivityRecord& activity) {
    constexpr std::size_t kPerText = 12;
    constexpr std::size_t kLabels = std::size_t{8} * 1024;
    std::size_t n = kLabels;
    for (const auto* record : {&activity.log, &activity.sms, &activity.sounds})
        for (const auto& s : *record) n += s.size() + kPerText;
    for (const auto& [name, list] : model.lists()) {
        for (const auto& row : list.rows) {
            n += row.caption.size() + 2 * kPerText;
            for (const auto& s : row.subItems) n += s.size() + kPerText;
        }
    }
    return n;
}

void writeLists(SnapshotText& out, const MonitorModel& model) {
    const auto& lists = model.lists();
    out.openObject(lists.empty());
    for (const auto& [name, list] : lists) {
        out.key(name);
        out.openArray(list.rows.empty());
        for (const auto& row : list.rows) {
            out.element();
            out.openArray(false);
            out.element();
            out.text(row.caption);
            for (const auto& s : row.subItems) {
                out.element();
                out.text(s);
            }
            out.closeArray(false);
        }
        out.closeArray(list.rows.empty());
    }
    out.closeObject(lists.empty());
}

}  // namespace

std::string snapshotJson(const MonitorModel& model, const ActivityRecord& activity, bool stale) {
    // A name given twice keeps its last text, in the place of its name.
    std::map<std::string_view, const std::string*> labels;
    for (const auto& f : figureTable()) labels[f.name] = &model.text(f.id);

    SnapshotText out(expectedLength(model, activity));
    out.openObject(false);
    out.key("labels");
    out.openObject(labels.empty());
    for (const auto& [name, text] : labels) {
        out.key(name);
        out.text(*text);
    }
    out.closeObject(labels.empty());
    out.key("lists");
    writeLists(out, model);
    out.key("log");
    out.texts(activity.log);
    out.key("sms");
    out.texts(activity.sms);
    out.key("sounds");
    out.texts(activity.sounds);
    out.key("stale");
    out.boolean(stale);
    out.closeObject(false);
    return out.take();
}

void SnapshotWriter::changed() {
    pending_ = true;
    tick();
}

void SnapshotWriter::tick() {
    if (pending_ && (!written_ || now_() - last_ >= std::chrono::seconds(1))) writeNow();
}

void SnapshotWriter::flush() {
    if (pending_ || !written_) writeNow();
}

void SnapshotWriter::writeNow() {
    pending_ = false;
    written_ = true;
    last_ = now_();
    write_();
}

}  // namespace vantrell
