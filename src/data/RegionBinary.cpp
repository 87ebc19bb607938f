// The binary region block: signature, item block and the 67-byte parameter record.
#include "data/XPSRegion.h"
#include "support/BinaryStream.h"
#include "support/Errors.h"

namespace ordexa {

namespace {

// Any nonzero byte reads as true.
bool readFlag(BinaryReader& r) {
    return r.readUInt8() != 0;
}

} // namespace

// Writes "reg", the item block, seven doubles, two int32 and three flag bytes: 56 + 8 + 3 = 67
// bytes, the record size that loadFromStream checks for.
void TXPSRegion::saveToStream(BinaryWriter& w) const {
    w.writeBytes("reg");
    saveItemBlock(w);
    for (const double value : {EStart, EEnd, Dwell, DwellSmart, EPass, EExcit, EStep})
        w.writeDouble(value);
    w.writeInt32(Sweeps);
    w.writeInt32(NSets);
    w.writeUInt8(AxisBind ? 1 : 0);
    w.writeUInt8(AxisConvUsesWF ? 1 : 0);
    w.writeUInt8(Smart ? 1 : 0);
}

// Fields must be read in exactly the order saveToStream writes them. A missing or different
// three-byte signature throws EStreamError before anything changes.
void TXPSRegion::loadFromStream(BinaryReader& r) {
    if (r.remaining() < 3 || r.readBytes(3) != "reg")
        throw EStreamError("not a region block");
    loadItemBlock(r);
    r.requireAvailable(1, 67, "region record");
    EStart = r.readDouble();
    EEnd = r.readDouble();
    Dwell = r.readDouble();
    DwellSmart = r.readDouble();
    EPass = r.readDouble();
    EExcit = r.readDouble();
    EStep = r.readDouble();
    Sweeps = r.readInt32();
    NSets = r.readInt32();
    AxisBind = readFlag(r);
    AxisConvUsesWF = readFlag(r);
    Smart = readFlag(r);
}

} // namespace ordexa
