#include "serverlink/records/qdx_header.h"

namespace serverlink {

namespace {

constexpr TRecordKindInfo fixed(uint16_t size, int16_t sub = kSubCodePushed) {
    return {TRecordForm::Fixed, size, sub};
}
constexpr TRecordKindInfo form(TRecordForm f, int16_t sub = kSubCodePushed) {
    return {f, 0, sub};
}

} // namespace

TRecordKindInfo incomingRecordKind(uint16_t code) {
    using F = TRecordForm;
    switch (code) {
    case 1:
    case 2:
        return fixed(12, kSubCodeAnswer);
    case 3:
    case 4:
        return fixed(392);
    case 7:
        return fixed(60);
    case 8:
        return fixed(140);
    case 9:
        return fixed(112);
    case 10:
        return fixed(116);
    case 11:
        return fixed(32);
    case 14:
        return fixed(24);
    case 17:
    case 96:
        return form(F::CallInformation);
    case 18:
        return fixed(72);
    case 19:
        return fixed(44);
    case 20:
    case 26:
        return form(F::ComponentStream);
    case 24:
        return fixed(152);
    case 33:
        return fixed(20, kSubCodeAnswer);
    case 61:
    case 62:
    case 79:
    case 80:
    case 81:
    case 127:
    case 128:
    case 129:
        return fixed(8, -1); // handled by the walk itself, whatever the sub-code
    case 63:
        return fixed(484);
    case 64:
    case 66:
        return fixed(32);
    case 65:
        return fixed(396);
    case 67:
        return fixed(108);
    case 68:
        return fixed(704);
    case 69:
    case 230:
        return fixed(92);
    case 70:
        return fixed(36);
    case 71:
        return fixed(152);
    case 72:
        return fixed(144);
    case 73:
        return fixed(92);
    case 74:
        return fixed(84);
    case 75:
        return fixed(540);
    case 76:
    case 77:
    case 78:
        return form(F::LengthAndCount);
    case 82:
        return fixed(28, -1);
    case 83:
        return fixed(56, -1);
    case 84:
        return fixed(348, -1);
    case 85:
        return fixed(172, -1);
    case 86:
        return fixed(188, -1);
    case 87:
        return fixed(64, -1);
    case 88:
        return fixed(24, -1);
    case 90:
        return fixed(40);
    case 91:
        return fixed(36, -1);
    case 92:
        return form(F::Snapshot);
    case 93:
        return fixed(176);
    case 97:
    case 115:
        return fixed(24);
    case 101:
        return fixed(64);
    case 107:
        return fixed(56, kSubCodeAnswer);
    case 108:
        return fixed(44);
    case 116:
        return fixed(116);
    case 117:
        return fixed(40);
    case 122:
        return form(F::RequestData, -1);
    case 130:
        return fixed(92);
    case 136:
        return fixed(20, -1);
    case 142:
        return fixed(44);
    case 143:
        return fixed(112);
    case 150:
        return fixed(80);
    case 151:
        return fixed(28);
    case 152:
        return fixed(72);
    case 153:
        return fixed(32);
    case 154:
    case 193:
    case 196:
    case 310:
    case 311:
    case 316:
    case 320:
    case 323:
        return form(F::BodyLength);
    case 170:
    case 171:
    case 199:
    case 200:
    case 201:
    case 202:
        return form(F::CountAndLength);
    case 175:
        return fixed(60);
    case 176:
        return fixed(76);
    case 177:
        return fixed(340);
    case 184:
        return fixed(28);
    case 189:
        return fixed(328);
    case 192:
        return fixed(184);
    case 224:
        return form(F::CTLink, -1);
    case 231:
        return fixed(104);
    case 232:
        return fixed(28);
    case 233:
        return fixed(36);
    case 241:
        return form(F::ModuleVersion, kSubCodeAnswer);
    case 256:
        return fixed(8, -1);
    case 605:
        return fixed(128);
    case 606:
    case 607:
        return form(F::LengthThenCount);
    case 610:
        return fixed(88);
    default:
        return {};
    }
}

std::string makeKeepAliveRequest(int32_t keepAliveID) {
    TRecordWriter w(kHeaderSize);
    TQDXHeader{qdxcode::KeepAlive, kSubCodeRequest, keepAliveID}.write(w);
    return w.take();
}

std::string makeKeepAliveReply(const TQDXHeader& request) {
    TRecordWriter w(kHeaderSize);
    TQDXHeader{qdxcode::KeepAlive, kSubCodeAnswer, request.InvokeID}.write(w);
    return w.take();
}

} // namespace serverlink
