#include "devices/Registry.h"

#include "devices/ArhCodecTwoSystem.h"
#include "devices/ArhCodecU25.h"
#include "devices/ArhCodecU27.h"
#include "devices/ParamCodecU25.h"
#include "devices/ParamCodecU27.h"
#include "devices/ParamCodecU128.h"
#include "devices/ParamCodecTwoSystem.h"
#include "devices/StateCodec.h"
#include "devices/StateCodecU128.h"
#include "devices/StateCodecU25.h"
#include "devices/StateCodecU27.h"
#include "devices/StateCodecTwoSystem.h"

#include "base/Format.h"
#include "protocol/Fields.h"
#include "protocol/Imitation.h"

#include <memory>
#include <type_traits>

namespace pim {
namespace {

const QString kTypeMismatch = QStringLiteral("НЕСОВПАДЕНИЕ ТИПА УСТРОЙСТВА");

using Reader = ArhReaderInfo::Kind;
using Cal = ImitationProfile::Calibration;
using Reply = CalibrationInfo::Reply;

// A codec maker of a module row: the shared two-system codecs take the
// module they serve, the others are the module's own.
template <class Base, class Codec>
std::unique_ptr<Base> make(ModuleId id)
{
    if constexpr (std::is_constructible_v<Codec, ModuleId>)
        return std::make_unique<Codec>(id);
    else
        return std::make_unique<Codec>();
}

// What a two-system module offers to calibrate: both temperatures and the
// pressure inputs, four values a request.
CalibrationInfo twoSystemCalibration(bool currentCaptions)
{
    return {
        .kinds = {0, 1, 2},
        .points = 4,
        .wake = true,
        .reply = Reply::StatusNorm,
        .currentCaptions = currentCaptions,
    };
}

// The newer modules' imitation: their state is generated from their
// layout (their codec's ImitState), their archive and configuration
// replies are random ones of their lengths, so that each can be tried in
// training mode; the calibration is given back as asked.
constexpr ModuleFacts::Imitation kLayoutState{
    .stateGenerator = false,
    .stateSums = 0,
    .sizedReplies = true,
    .calibration = Cal::Echo,
    .stateOnWrite = false,
};

// The module table, in the order of ModuleId. The older modules' imitation
// has the state generator of the 228 family, random archive and
// configuration replies of the module's lengths and its calibration answer.
const QList<ModuleRow> &moduleRows()
{
    static const QList<ModuleRow> rows = {
        {
            .id = ModuleId::U128,
            .name = "U128",
            .facts = {
                .stateLength = 31,
                .reader = Reader::None,
                .writeForm = WriteForm::Counter,
                .errorTables = false,
                .calibration = {},
                .imitation = {
                    .stateGenerator = false,
                    .stateSums = 0,
                    .sizedReplies = false,
                    .calibration = Cal::Echo,
                    .stateOnWrite = true,
                },
            },
            .makeState = make<StateCodec, StateCodecU128>,
            .makeParam = make<ParamCodec, ParamCodecU128>,
            .makeArh = nullptr,
        },
        {
            .id = ModuleId::U25,
            .name = "U25",
            .facts = {
                .stateLength = 41,
                .paramLength = 23,
                .arhLength = 49,
                .arhNoLength = 9,
                .arhRecordSize = 96,
                .dailyMax = 127,
                .dailyEntries = 128,
                .hourlyMax = 1023,
                .hourlyEntries = 1024,
                .wholeHourlyDays = 42,
                .reader = Reader::R225,
                .writeForm = WriteForm::Silent,
                .printFamily = PrintFamily::U25,
                .hotWaterTemperature = true,
                .calibration = {
                    .kinds = {0, 1},
                    .points = 2,
                    .wake = false,
                    .reply = Reply::Values,
                    .silentRefusal = QStringLiteral("Нет связи или не замкнута перемычка"),
                },
                .imitation = {
                    .stateGenerator = false,
                    .stateSums = 0,
                    .sizedReplies = true,
                    .calibration = Cal::TwoValues,
                    .stateOnWrite = false,
                },
            },
            .makeState = make<StateCodec, StateCodecU25>,
            .makeParam = make<ParamCodec, ParamCodecU25>,
            .makeArh = make<ArhCodec, ArhCodecU25>,
        },
        {
            .id = ModuleId::U27,
            .name = "U27",
            .facts = {
                .stateLength = 33,
                .paramLength = 16,
                .arhLength = 41,
                .arhNoLength = 9,
                .arhRecordSize = 80,
                .dailyMax = 127,
                .dailyEntries = 128,
                .hourlyMax = 1023,
                .hourlyEntries = 1024,
                .wholeHourlyDays = 42,
                .reader = Reader::R227,
                .writeForm = WriteForm::Status,
                .printFamily = PrintFamily::U27,
                .hotWaterTemperature = true,
                .calibration = {
                    .kinds = {0, 1},
                    .points = 2,
                    .wake = false,
                    .reply = Reply::StatusValues,
                },
                .imitation = {
                    .stateGenerator = false,
                    .stateSums = 0,
                    .sizedReplies = true,
                    .calibration = Cal::TwoStatus,
                    .stateOnWrite = false,
                },
            },
            .makeState = make<StateCodec, StateCodecU27>,
            .makeParam = make<ParamCodec, ParamCodecU27>,
            .makeArh = make<ArhCodec, ArhCodecU27>,
        },
        {
            .id = ModuleId::U28,
            .name = "U28",
            .facts = {
                .stateLength = 97,
                .paramLength = 46,
                .arhLength = 166,
                .arhNoLength = 9,
                .arhRecordSize = 352,
                .dailyMax = 61,
                .dailyEntries = 62,
                .hourlyMax = 959,
                .hourlyEntries = 960,
                .wholeHourlyDays = 39,
                .reader = Reader::R228,
                .writeForm = WriteForm::Status,
                .printFamily = PrintFamily::TwoSystem,
                // Its pressure set points keep the temperature captions.
                .calibration = twoSystemCalibration(false),
                .imitation = {
                    .stateGenerator = true,
                    .stateSums = 4,
                    .sizedReplies = true,
                    .calibration = Cal::OneOrFour,
                    .stateOnWrite = false,
                },
            },
            .makeState = make<StateCodec, StateCodecTwoSystem>,
            .makeParam = make<ParamCodec, ParamCodecTwoSystem>,
            .makeArh = make<ArhCodec, ArhCodecTwoSystem>,
        },
        {
            .id = ModuleId::U29,
            .name = "U29",
            .facts = {
                .stateLength = 105,
                .paramLength = 46,
                .arhLength = 166,
                .arhNoLength = 9,
                .arhRecordSize = 352,
                .dailyMax = 61,
                .dailyEntries = 62,
                .hourlyMax = 959,
                .hourlyEntries = 960,
                .wholeHourlyDays = 39,
                .reader = Reader::R229,
                .writeForm = WriteForm::Status,
                .changeLogRecords = ModuleId::U29,
                .printFamily = PrintFamily::TwoSystem,
                .calibration = twoSystemCalibration(true),
                .imitation = {
                    .stateGenerator = true,
                    .stateSums = 6,
                    .sizedReplies = true,
                    .calibration = Cal::OneOrFour,
                    .stateOnWrite = false,
                },
            },
            .makeState = make<StateCodec, StateCodecTwoSystem>,
            .makeParam = make<ParamCodec, ParamCodecTwoSystem>,
            .makeArh = make<ArhCodec, ArhCodecTwoSystem>,
        },
        {
            .id = ModuleId::U34,
            .name = "U34",
            .facts = {
                .stateLength = 129,
                .paramLength = 100,
                .arhLength = 222,
                .arhNoLength = 10,
                .arhRecordSize = 464,
                .dailyMax = 365,
                .dailyEntries = 366,
                .hourlyMax = 1080,
                .hourlyEntries = 1081,
                .wholeHourlyDays = 45,
                .reader = Reader::R234,
                .writeForm = WriteForm::Status,
                // The change log records the values of the 229 list.
                .changeLogRecords = ModuleId::U29,
                .printFamily = PrintFamily::TwoSystem,
                .calibration = twoSystemCalibration(true),
                .imitation = kLayoutState,
            },
            .makeState = make<StateCodec, StateCodecTwoSystem>,
            .makeParam = make<ParamCodec, ParamCodecTwoSystem>,
            .makeArh = make<ArhCodec, ArhCodecTwoSystem>,
        },
        {
            .id = ModuleId::U38,
            .name = "U38",
            .facts = {
                .stateLength = 161,
                .paramLength = 100,
                .arhLength = 222,
                .arhNoLength = 10,
                .arhRecordSize = 464,
                .dailyMax = 4400,
                .dailyEntries = 4401,
                .hourlyMax = 3600,
                .hourlyEntries = 3601,
                .wholeHourlyDays = 150,
                .reader = Reader::R238,
                .writeForm = WriteForm::Status,
                .changeLogRecords = ModuleId::U29,
                .printFamily = PrintFamily::TwoSystem,
                .calibration = twoSystemCalibration(true),
                .imitation = kLayoutState,
            },
            .makeState = make<StateCodec, StateCodecTwoSystem>,
            .makeParam = make<ParamCodec, ParamCodecTwoSystem>,
            .makeArh = make<ArhCodec, ArhCodecTwoSystem>,
        },
    };
    return rows;
}

ImitationProfile imitationOf(const ModuleFacts &m)
{
    ImitationProfile p;
    p.stateLength = m.imitation.stateGenerator ? m.stateLength : 0;
    p.stateSums = m.imitation.stateSums;
    p.arhLength = m.imitation.sizedReplies ? m.arhLength : 0;
    p.paramLength = m.imitation.sizedReplies ? m.paramLength : 0;
    p.calibration = m.imitation.calibration;
    p.stateOnWrite = m.imitation.stateOnWrite;
    return p;
}

// The reader of a module; its replies have the module's lengths.
ArhReaderInfo readerInfo(const ModuleFacts &m)
{
    ArhReaderInfo s;
    s.kind = m.reader;
    s.replyLength = m.arhLength;
    s.arhNoLength = m.arhNoLength;
    switch (m.reader) {
    case Reader::R225:
        s.traceFile = QStringLiteral("АРХИВ225.txt");
        s.sortHourly = true;
        s.arhNoRetries = true;
        s.memoTrace = true;
        s.dateOffset = 46;
        s.hourOffset = 45;
        break;
    case Reader::R227:
        s.live = false;
        s.sortHourly = true;
        s.byteTrace = true;
        s.dateOffset = 38;
        s.hourOffset = 37;
        break;
    case Reader::R228:
        s.beginEnd = true;
        s.byteTrace = true;
        break;
    case Reader::R229:
        s.family = true;
        s.beginEnd = true;
        s.traceFile = QStringLiteral("АРХИВ229230.txt");
        break;
    case Reader::R234:
    case Reader::R238:
        s.family = true;
        s.beginEnd = true;
        s.traceFile = QStringLiteral("АРХИВ234235.txt");
        s.dailyWord = true;
        s.dateOffset = 215;
        s.hourOffset = 214;
        break;
    case Reader::None:
        break;
    }
    return s;
}

// One row of the registration list as it is written; the rest of its
// TypeInfo comes from the module's row.
struct TypeRow {
    int type = 0;
    ModuleId module = ModuleId::U128;
    int systems = 0;
    const char *printUnit = "";
    int printFormat = 0;
    int printVars = 0;
    VarList printVarList = VarList::Short;
    bool printNewestLast = false;
    int carrierGroup = -1;
    CarrierReplyInfo carrierReply = {};
};

TypeInfo entry(const TypeRow &row)
{
    const ModuleRow &mr = moduleRow(row.module);
    const ModuleFacts &m = mr.facts;
    TypeInfo t;
    t.type = row.type;
    // The family name and the type code keep the names unique and free of
    // characters a folder name cannot hold.
    t.modelName = QStringLiteral("ПИМ-%1").arg(row.type);
    t.module = row.module;
    t.systems = row.systems;
    t.printUnit = QString::fromLatin1(row.printUnit);
    t.printFormat = row.printFormat;
    t.printVars = row.printVars;
    t.printVarList = row.printVarList;
    t.printNewestLast = row.printNewestLast;
    t.stateLength = m.stateLength;
    t.paramLength = m.paramLength;
    t.arhLength = m.arhLength;
    t.arhRecordSize = m.arhRecordSize;
    t.dailyMax = m.dailyMax;
    t.dailyEntries = m.dailyEntries;
    t.hourlyMax = m.hourlyMax;
    t.hourlyEntries = m.hourlyEntries;
    t.wholeHourlyDays = m.wholeHourlyDays;
    t.changeLog = m.changeLogRecords.has_value();
    t.changeLogRecords = m.changeLogRecords;
    t.errorTables = m.errorTables;
    t.carrierGroup = row.carrierGroup;
    t.carrierReply = row.carrierReply;
    t.writeForm = m.writeForm;
    t.resetHasStatus = m.writeForm != WriteForm::Silent;
    t.calibration = m.calibration;
    if (!t.calibration.kinds.isEmpty()) {
        t.calibration.channels = row.systems == 2 ? 4 : 2;
        for (int kind = 0; kind < 3; ++kind)
            t.calibration.captions[size_t(kind)] =
                calibrationCaptions(t.calibration.channels, kind, t.calibration.currentCaptions);
    }
    t.reader = readerInfo(m);
    t.imitation = imitationOf(m);
    t.stateTabs = stateTabs(row.systems);
    if (mr.makeArh)
        t.arhTabs = arhTabs(row.systems);
    return t;
}

// The registration list. The single-system codes 230, 235, 237 and 239
// take the decoders of their two-system module but their own print unit,
// one state tab and four archive tabs.
QList<TypeInfo> buildTypeList()
{
    const TypeRow rows[] = {
        {
            .type = 128,
            .module = ModuleId::U128,
            .systems = 0,
        },
        {
            .type = 225,
            .module = ModuleId::U25,
            .systems = 1,
            .printUnit = "U25",
            .printFormat = 25,
            .printVars = 23,
            .printVarList = VarList::U25,
            .carrierGroup = 0,
            .carrierReply = {.dailyWord = false, .period = false},
        },
        {
            .type = 227,
            .module = ModuleId::U27,
            .systems = 1,
            .printUnit = "U27",
            .printFormat = 27,
            .printVars = 21,
            .printVarList = VarList::U27,
        },
        {
            .type = 228,
            .module = ModuleId::U28,
            .systems = 2,
            .printUnit = "U28",
            .printFormat = 28,
            .printVars = 24,
            .printVarList = VarList::Short,
            .carrierGroup = 4,
        },
        {
            .type = 229,
            .module = ModuleId::U29,
            .systems = 2,
            .printUnit = "U29",
            .printFormat = 29,
            .printVars = 41,
            .printVarList = VarList::Full,
            .printNewestLast = true,
            .carrierGroup = 4,
        },
        {
            .type = 230,
            .module = ModuleId::U29,
            .systems = 1,
            .printUnit = "U30",
            .printFormat = 30,
            .printVars = 24,
            .printVarList = VarList::Short,
            .carrierGroup = 4,
        },
        {
            .type = 234,
            .module = ModuleId::U34,
            .systems = 2,
            .printUnit = "U34",
            .printFormat = 34,
            .printVars = 41,
            .printVarList = VarList::Full,
            .printNewestLast = true,
            .carrierGroup = 8,
            .carrierReply = {.dailyWord = true, .period = true},
        },
        {
            .type = 235,
            .module = ModuleId::U34,
            .systems = 1,
            .printUnit = "U35",
            .printFormat = 30,
            .printVars = 24,
            .printVarList = VarList::Short,
            .carrierGroup = 8,
            .carrierReply = {.dailyWord = true, .period = true},
        },
        {
            .type = 236,
            .module = ModuleId::U34,
            .systems = 2,
            .printUnit = "U34",
            .printFormat = 34,
            .printVars = 41,
            .printVarList = VarList::Full,
            .printNewestLast = true,
        },
        {
            .type = 237,
            .module = ModuleId::U34,
            .systems = 1,
            .printUnit = "U35",
            .printFormat = 30,
            .printVars = 24,
            .printVarList = VarList::Short,
        },
        {
            .type = 238,
            .module = ModuleId::U38,
            .systems = 2,
            .printUnit = "U38",
            .printFormat = 34,
            .printVars = 41,
            .printVarList = VarList::Full,
            .printNewestLast = true,
        },
        {
            .type = 239,
            .module = ModuleId::U38,
            .systems = 1,
            .printUnit = "U39",
            .printFormat = 30,
            .printVars = 24,
            .printVarList = VarList::Short,
        },
    };
    QList<TypeInfo> list;
    for (const TypeRow &row : rows)
        list << entry(row);
    return list;
}

} // namespace

const ModuleRow &moduleRow(ModuleId id)
{
    for (const ModuleRow &r : moduleRows())
        if (r.id == id)
            return r;
    return moduleRows().front();
}

const ModuleFacts &moduleFacts(ModuleId id)
{
    return moduleRow(id).facts;
}

QString moduleName(ModuleId id)
{
    return QString::fromLatin1(moduleRow(id).name);
}

std::unique_ptr<StateCodec> makeStateCodec(ModuleId id)
{
    return moduleRow(id).makeState(id);
}

std::unique_ptr<ParamCodec> makeParamCodec(ModuleId id)
{
    return moduleRow(id).makeParam(id);
}

std::unique_ptr<ArhCodec> makeArhCodec(ModuleId id)
{
    const ModuleRow &r = moduleRow(id);
    return r.makeArh ? r.makeArh(id) : nullptr;
}

std::array<QString, 4> calibrationCaptions(int channels, int kind, bool currentCaptions)
{
    const bool two = channels == 4;
    if (kind == 2 && currentCaptions) {
        if (two)
            return {QStringLiteral("ток Ма 1 датчик 1-й системы"), QStringLiteral("ток Ма 2 датчик 1-й системы"),
                    QStringLiteral("ток Ма 1 датчик 2-й системы"), QStringLiteral("ток Ма 2 датчик 2-й системы")};
        return {QStringLiteral("ток Ма 1 датчик"), QStringLiteral("ток Ма 2 датчик"), QString(), QString()};
    }
    if (two)
        return {QStringLiteral("t°C  подачи 1-й системы"), QStringLiteral("t°C обратки 1-й системы"),
                QStringLiteral("t°C  подачи 2-й системы"), QStringLiteral("t°C обратки 2-й системы")};
    return {QStringLiteral("t°C  подачи"), QStringLiteral("t°C обратки"), QString(), QString()};
}

QList<StateTab> stateTabs(int systems)
{
    if (systems == 2)
        return {{QStringLiteral("состояние 1-й системы"), 0}, {QStringLiteral("состояние 2-й системы"), 1}};
    return {{QStringLiteral("состояние"), 0}};
}

QList<ArhTab> arhTabs(int systems)
{
    static const QString longNames[4] = {
        QStringLiteral("Архив суточный накопительный"), QStringLiteral("Архив суточный разностный"),
        QStringLiteral("Архив часовой накопительный"), QStringLiteral("Архив часовой разностный")};
    auto tab = [](const QString &caption, int kind, int system) {
        ArhTab t;
        t.caption = caption;
        t.kind = kind;
        t.system = system;
        t.longName = longNames[kind];
        t.imageIndex = kind < 2 ? 3 : 5;
        t.genitive = kind < 2 ? QStringLiteral("суточного") : QStringLiteral("часового");
        return t;
    };
    if (systems == 2)
        return {
            tab(QStringLiteral("СУТ 1-Я"), 0, 1), tab(QStringLiteral("СУТ 1-Я  РАЗНОСТЬ"), 1, 1),
            tab(QStringLiteral("СУТ 2-Я"), 0, 2), tab(QStringLiteral("СУТ 2-Я  РАЗНОСТЬ"), 1, 2),
            tab(QStringLiteral("ЧАС 1-Я"), 2, 1), tab(QStringLiteral("ЧАС 1-Я  РАЗНОСТЬ"), 3, 1),
            tab(QStringLiteral("ЧАС 2-Я"), 2, 2), tab(QStringLiteral("ЧАС 2-Я  РАЗНОСТЬ"), 3, 2),
        };
    return {
        tab(QStringLiteral("СУТОЧНЫЙ"), 0, 1), tab(QStringLiteral("СУТ РАЗНОСТЬ"), 1, 1),
        tab(QStringLiteral("ЧАСОВОЙ"), 2, 1), tab(QStringLiteral("ЧАС РАЗНОСТЬ"), 3, 1),
    };
}

QString checkTypeList(const QList<TypeInfo> &list)
{
    for (int i = 0; i < list.size(); ++i)
        for (int j = 0; j < i; ++j)
            if (list[i].type == list[j].type)
                return Format(u"тип %d зарегистрирован дважды", {list[i].type});
    return QString();
}

const QList<TypeInfo> &typeList()
{
    static const QList<TypeInfo> list = buildTypeList();
    return list;
}

const TypeInfo *typeInfo(int type)
{
    for (const TypeInfo &t : typeList())
        if (t.type == type)
            return &t;
    return nullptr;
}

const QList<int> &ServedTypes()
{
    static const QList<int> types = [] {
        QList<int> l;
        for (const TypeInfo &t : typeList())
            l << t.type;
        return l;
    }();
    return types;
}

bool isServedType(int type)
{
    return typeInfo(type) != nullptr;
}

QString ModelName(int type)
{
    const TypeInfo *t = typeInfo(type);
    return t ? t->modelName : kTypeMismatch;
}

int typeByModelName(const QString &name)
{
    for (const TypeInfo &t : typeList())
        if (t.modelName == name)
            return t.type;
    return -1;
}

int replyLength(int type, int code)
{
    const TypeInfo *t = typeInfo(type);
    if (!t)
        return 0;
    switch (code) {
    case Q_State: return t->stateLength;
    case Q_Param: return t->paramLength;
    case Q_Arhiv: return t->arhLength;
    default: return 0;
    }
}

void registerImitationGenerators(Imitator &imitator)
{
    imitator.setProfiles([](int type) {
        const TypeInfo *t = typeInfo(type);
        return t ? t->imitation : ImitationProfile{};
    });
    imitator.setStateGenerator([](int type, const Tab &request, Tab &reply, Imitator &im) {
        // The generators read no record: a codec of their own serves.
        const TypeInfo *t = typeInfo(type);
        if (!t)
            return false;
        const std::unique_ptr<StateCodec> codec = makeStateCodec(t->module);
        if (!codec->hasImitation())
            return false;
        Tab r;
        if (!codec->ImitState(request, im, r).isEmpty())
            return false;
        // Header from the request, then the checksum: what the imitation's
        // frame coding does too, so the reply is whole either way.
        for (int i = 1; i <= 4; ++i)
            r.set(i, request.at(i));
        r.set(r.size() - 1, CalcCS(r.mid(0, r.size() - 1)));
        reply = r;
        return true;
    });
}

} // namespace pim
