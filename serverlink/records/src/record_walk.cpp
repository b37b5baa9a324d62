/*
 * Steps through a message that holds records back to back and hands them one by one to a handler.
 * walkRecords asks incomingRecordExtent for the length of the record at the current offset, and
 * that function picks its length rule by the record's code. Where the body is a component stream,
 * measureComponent reads the stream through to find its end. A record starts where the one before
 * it ended, so the first length that cannot be found ends the walk: the result keeps the reason
 * and offset, and a sink, if set, gets one line.
 */
#include "serverlink/records/record_walk.h"

#include "serverlink/link_types.h"
#include "serverlink/records/component_stream.h"

namespace serverlink {

const char* walkEndName(TWalkEnd e) {
    switch (e) {
    case TWalkEnd::Complete:
        return "Complete";
    case TWalkEnd::Truncated:
        return "Truncated";
    case TWalkEnd::BadLength:
        return "BadLength";
    case TWalkEnd::UnknownCode:
        return "UnknownCode";
    case TWalkEnd::Unreadable:
        return "Unreadable";
    case TWalkEnd::NotPushed:
        return "NotPushed";
    case TWalkEnd::TooLarge:
        return "TooLarge";
    case TWalkEnd::Exception:
        return "Exception";
    }
    return "Unknown";
}

size_t measureComponent(const TRecordReader& bytes) {
    TComponentStreamReader in(bytes);
    in.readHeader();
    std::string name;
    if (in.readPropertyName(name)) {
        in.skipValues();
        in.readEnd();
    } else {
        // The property list was empty; only the end of the child list follows.
        TComponentStreamReader rest(bytes.sub(in.consumed(), bytes.size() - in.consumed()));
        std::string none;
        if (rest.readPropertyName(none))
            throw TStreamError("child components are not supported");
        // The zero byte that closes the child list was read through `rest`, which `in` does not
        // count, so it is added here.
        return in.consumed() + 1;
    }
    return in.consumed();
}

namespace {

TRecordExtent ok(size_t len) {
    return {len, TWalkEnd::Complete, {}};
}
TRecordExtent bad(TWalkEnd e, std::string why) {
    return {0, e, std::move(why)};
}

// A stated total length: at least `head` bytes and no more than the message holds.
TRecordExtent stated(uint64_t total, size_t head, size_t left) {
    if (total < head)
        return bad(TWalkEnd::BadLength,
                   "stated length " + std::to_string(total) + " below the head of " + std::to_string(head));
    if (total > left)
        return bad(TWalkEnd::Truncated, "stated length " + std::to_string(total) + " with " +
                                            std::to_string(left) + " bytes left");
    return ok(static_cast<size_t>(total));
}

TRecordExtent needHead(size_t head, size_t left) {
    return bad(TWalkEnd::Truncated,
               "head of " + std::to_string(head) + " bytes with " + std::to_string(left) + " bytes left");
}

} // namespace

TRecordExtent incomingRecordExtent(const TRecordReader& r) {
    const size_t left = r.size();
    if (left < kHeaderSize)
        return needHead(kHeaderSize, left);
    const uint16_t code = r.u16(0);
    const TRecordKindInfo info = incomingRecordKind(code);
    switch (info.Form) {
    case TRecordForm::Unknown:
        return bad(TWalkEnd::UnknownCode, "unknown code");
    case TRecordForm::Fixed:
        if (info.FixedSize > left)
            return needHead(info.FixedSize, left);
        return ok(info.FixedSize);
    case TRecordForm::LengthAndCount:
        if (left < 16)
            return needHead(16, left);
        // A length of 0 marks a record without entries. Its head is stepped over whole: taking
        // 8 bytes would read the zero length field as the next record's code.
        if (r.u32(8) == 0)
            return ok(16);
        // The length counts from offset 8, so a stated 40 means a record of 48 bytes. The sum is
        // made in 64 bits: in 32 bits 0xFFFFFFFF + 8 would wrap to 7 and end as BadLength instead
        // of Truncated.
        return stated(uint64_t{r.u32(8)} + 8, 16, left);
    case TRecordForm::CountAndLength:
        if (left < 16)
            return needHead(16, left);
        // Here the stated length covers the whole record, head included, so nothing is added.
        return stated(r.u32(12), 16, left);
    case TRecordForm::LengthThenCount:
        if (left < 16)
            return needHead(16, left);
        return stated(r.u32(8), 16, left);
    case TRecordForm::BodyLength:
        if (left < 16)
            return needHead(16, left);
        // The length counts only what follows the 16-byte head: 45 stated means 61 bytes in all.
        return stated(uint64_t{r.u32(12)} + 16, 16, left);
    case TRecordForm::Snapshot:
        if (left < 20)
            return needHead(20, left);
        return stated(r.u32(8), 20, left);
    case TRecordForm::CallInformation:
        if (left < 44)
            return needHead(44, left);
        return stated(uint64_t{r.u32(28)} + 8, 44, left);
    case TRecordForm::CTLink:
    case TRecordForm::ModuleVersion:
        if (left < 12)
            return needHead(12, left);
        return stated(uint64_t{r.u16(8)} + 12, 12, left);
    case TRecordForm::RequestData: {
        if (left < 16)
            return needHead(16, left);
        // A text that is empty or does not fit is ignored; the record is its head.
        size_t n = r.u16(12);
        // The subtraction cannot wrap, as left is at least 16 here. With 30 bytes left and n = 20,
        // 20 > 14 gives a record of 16 bytes, and the walk goes on at the byte after it.
        return ok(n == 0 || n > left - 16 ? 16 : 16 + n);
    }
    case TRecordForm::ComponentStream: {
        const size_t head = code == qdxcode::UserTextMessage ? 20 : kHeaderSize;
        if (left < head)
            return needHead(head, left);
        if (r.u16(2) != kSubCodePushed)
            return bad(TWalkEnd::NotPushed, "sub-code " + std::to_string(r.u16(2)));
        try {
            return ok(head + measureComponent(r.sub(head, left - head)));
        } catch (const std::exception& e) {
            // walkRecords calls this function outside its try block, so a broken stream has to
            // become a result here or the exception would leave the walk.
            return bad(TWalkEnd::Unreadable, e.what());
        }
    }
    }
    return bad(TWalkEnd::UnknownCode, "unknown code");
}

namespace {

// Appends `s` as a quoted field, with a comma before every field but the first.
void field(std::string& line, const std::string& s) {
    if (!line.empty())
        line += ',';
    line += '"';
    line += s;
    line += '"';
}

void traceEnd(const TTraceSink& trace, TWalkEnd end, int code, size_t offset, size_t left,
              const std::string& why) {
    if (!trace)
        return;
    std::string line;
    field(line, "QDXRecords");
    field(line, "Walk");
    field(line, walkEndName(end));
    field(line, "Code:" + (code < 0 ? std::string("-") : std::to_string(code)));
    field(line, "Offset:" + std::to_string(offset));
    field(line, "Left:" + std::to_string(left));
    if (!why.empty())
        field(line, why);
    trace(line);
}

} // namespace

TWalkResult walkRecords(std::string_view message, const TRecordHandler& onRecord, const TTraceSink& trace) {
    TWalkResult res;
    if (message.size() > kMaxMessageSize) {
        res.End = TWalkEnd::TooLarge;
        traceEnd(trace, res.End, -1, 0, message.size(), "message above the frame limit");
        return res;
    }
    const TRecordReader all(message);
    size_t off = 0;
    while (off < all.size()) {
        const size_t left = all.size() - off;
        const TRecordReader rest = all.sub(off, left);
        // -1 stands for a rest too short to hold a code; traceEnd prints it as "-".
        const int code = left >= 2 ? rest.u16(0) : -1;
        TRecordExtent ext = incomingRecordExtent(rest);
        if (ext.Fault != TWalkEnd::Complete) {
            res.End = ext.Fault;
            traceEnd(trace, ext.Fault, code, off, left, ext.Why);
            // Consumed is the start of the record that failed, so the records before it stay
            // counted as read.
            res.Consumed = off;
            return res;
        }
        // The handler sees the bytes of its own record and no more, so a read past the end fails
        // instead of taking data from the next record. Reading the header is in range because a
        // Complete extent needs at least kHeaderSize bytes.
        TRecordView view{TQDXHeader::read(rest), rest.sub(0, ext.Length), off};
        // A record whose handler throws is not counted, and Consumed stays at its start. An
        // exception that is not derived from std::exception passes through to the caller.
        try {
            if (onRecord)
                onRecord(view);
        } catch (const TRecordError& e) {
            // The record said more than it holds; nothing after it can be trusted.
            res.End = TWalkEnd::Truncated;
            traceEnd(trace, res.End, code, off, left, e.what());
            res.Consumed = off;
            return res;
        } catch (const std::exception& e) {
            res.End = TWalkEnd::Exception;
            traceEnd(trace, res.End, code, off, left, e.what());
            res.Consumed = off;
            return res;
        }
        ++res.Records;
        off += ext.Length;
    }
    // An empty message never enters the loop and ends here with 0 bytes consumed.
    res.Consumed = off;
    return res;
}

} // namespace serverlink
