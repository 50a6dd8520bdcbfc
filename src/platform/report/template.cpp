/*
 * Converts a Report to and from a versioned JSON template and checks every file it reads. Writing
 * builds a full JSON object for each struct, then withoutDefaults drops every member equal to the
 * default object's, so a file holds only what differs. The enum tables map values to names in both
 * directions. ParseTemplate checks size, JSON syntax, the format tag and the version, then Reader
 * walks the tree; each accessor checks type and range and throws Refused with a German message,
 * which ParseTemplate turns into the error. WriteTemplate reads its own output back and saves only
 * when the result equals the report.
 */
#include "platform/report/template.h"

#include "platform/report/fileerror.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <cmath>
#include <initializer_list>
#include <iterator>

namespace report {

namespace {

// The root's format tag. ParseTemplate rejects any file whose tag differs before it reads anything
// else.
const QLatin1String kFormat("fehlerdoku-report");

// These are reading limits. Each one caps how much a single file can make the reader allocate or
// how deep it can recurse. Sizes are in bytes, characters or entries; lengths are in mm.
constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;
constexpr qsizetype kMaxBands = 256;
constexpr qsizetype kMaxElementsPerBand = 4096;
constexpr qsizetype kMaxElementsTotal = 50000;
constexpr qsizetype kMaxText = 65536;
constexpr qsizetype kMaxImageBytes = 8 * 1024 * 1024;
// Top-level bands are depth 0. element() refuses sub-report bands once depth reaches 4, so
// sub-reports nest at most four levels deep.
constexpr int kMaxSubReportDepth = 4;
constexpr double kMaxMm = 2000.0;
constexpr double kMaxMargin = 200.0;
constexpr double kMaxPen = 20.0;

// ---- names of the enumerations in the file ----

template <typename E>
struct Name
{
    E value;
    const char *name;
};

// Each table maps one enumeration in both directions: nameOf writes with it and Reader::choice
// reads with it. A value added to an enum needs an entry here, or it is written as an empty text
// and refused on reading.
constexpr Name<Paper> kPapers[] = {
    {Paper::A4, "A4"}, {Paper::A5, "A5"}, {Paper::A3, "A3"}, {Paper::Letter, "Letter"}, {Paper::Legal, "Legal"}};
constexpr Name<Orientation> kOrientations[] = {{Orientation::Portrait, "portrait"},
                                               {Orientation::Landscape, "landscape"}};
constexpr Name<Alignment> kAlignments[] = {
    {Alignment::Left, "left"}, {Alignment::Center, "center"}, {Alignment::Right, "right"}};
constexpr Name<BandKind> kBandKinds[] = {
    {BandKind::Title, "title"},           {BandKind::PageHeader, "pageHeader"},
    {BandKind::PageFooter, "pageFooter"}, {BandKind::GroupHeader, "groupHeader"},
    {BandKind::GroupFooter, "groupFooter"}, {BandKind::Detail, "detail"},
    {BandKind::Summary, "summary"}};
constexpr Name<ElementKind> kElementKinds[] = {
    {ElementKind::Label, "label"},         {ElementKind::DataField, "dataField"},
    {ElementKind::Memo, "memo"},           {ElementKind::Line, "line"},
    {ElementKind::Rectangle, "rectangle"}, {ElementKind::Picture, "picture"},
    {ElementKind::SystemVariable, "systemVariable"}, {ElementKind::CalcVariable, "calcVariable"},
    {ElementKind::SubReport, "subReport"}};
constexpr Name<SystemVariable> kSystemVariables[] = {
    {SystemVariable::PageNumber, "pageNumber"}, {SystemVariable::PageCount, "pageCount"},
    {SystemVariable::PageNOfM, "pageNOfM"},     {SystemVariable::PrintDate, "printDate"},
    {SystemVariable::PrintTime, "printTime"}};
constexpr Name<Calculation> kCalculations[] = {{Calculation::Count, "count"}, {Calculation::Sum, "sum"}};
constexpr Name<CalcScope> kScopes[] = {{CalcScope::Report, "report"}, {CalcScope::Group, "group"}};

// Linear search of the table; the first entry with the value wins.
template <typename E, std::size_t N>
QString nameOf(const Name<E> (&names)[N], E value)
{
    for (const Name<E> &n : names)
        if (n.value == value)
            return QLatin1String(n.name);
    return QString(); // an enum value outside the list: written as "", refused on reading
}

// ---- writing ----

QJsonObject fontJson(const Font &f)
{
    // The file key is "size", not pointSize; Reader::font reads the same key.
    return QJsonObject{{"family", f.family}, {"size", f.pointSize}, {"bold", f.bold},
                       {"italic", f.italic}, {"underline", f.underline}};
}

QJsonObject frameJson(const Frame &f)
{
    return QJsonObject{{"left", f.left}, {"top", f.top}, {"right", f.right}, {"bottom", f.bottom},
                       {"width", f.width}};
}

// Besides writing, this serves as the list of allowed keys: Reader::page passes
// pageJson(PageSetup{}) to allow(). The same holds for the other *Json functions.
QJsonObject pageJson(const PageSetup &p)
{
    return QJsonObject{{"paper", nameOf(kPapers, p.paper)},
                       {"orientation", nameOf(kOrientations, p.orientation)},
                       {"marginLeft", p.marginLeft},
                       {"marginTop", p.marginTop},
                       {"marginRight", p.marginRight},
                       {"marginBottom", p.marginBottom},
                       {"printerName", p.printerName},
                       {"copies", p.copies}};
}

// Declared ahead because elementJson and bandsJson call each other through the bands of a
// sub-report.
QJsonArray bandsJson(const std::vector<Band> &bands);

QJsonObject elementJson(const Element &e)
{
    // Every member is written whatever the kind; withoutDefaults removes the unchanged ones later.
    // An empty image encodes to "", which equals the default and is dropped.
    return QJsonObject{{"kind", nameOf(kElementKinds, e.kind)},
                       {"name", e.name},
                       {"x", e.x},
                       {"y", e.y},
                       {"width", e.width},
                       {"height", e.height},
                       {"font", fontJson(e.font)},
                       {"alignment", nameOf(kAlignments, e.alignment)},
                       {"frame", frameJson(e.frame)},
                       {"text", e.text},
                       {"field", e.field},
                       {"format", e.format},
                       {"autoGrow", e.autoGrow},
                       {"image", QString::fromLatin1(e.image.toBase64())},
                       {"keepAspect", e.keepAspect},
                       {"lineWidth", e.lineWidth},
                       {"systemVariable", nameOf(kSystemVariables, e.systemVariable)},
                       {"calculation", nameOf(kCalculations, e.calculation)},
                       {"scope", nameOf(kScopes, e.scope)},
                       {"group", e.group},
                       {"pipeline", e.pipeline},
                       {"parameterField", e.parameterField},
                       {"parameter", e.parameter},
                       {"bands", bandsJson(e.bands)}};
}

QJsonObject bandJson(const Band &b)
{
    QJsonArray elements;
    for (const Element &e : b.elements)
        elements.append(elementJson(e));
    // These element objects still hold every member. bandsJson replaces them with stripped ones.
    return QJsonObject{{"kind", nameOf(kBandKinds, b.kind)}, {"height", b.height},
                       {"breakField", b.breakField},         {"keepTogether", b.keepTogether},
                       {"startOnNewPage", b.startOnNewPage}, {"reprintOnNewPage", b.reprintOnNewPage},
                       {"elements", elements}};
}

QJsonObject reportJson(const Report &r)
{
    // Both "format" and "version" are always equal to the default report's. TemplateBytes
    // therefore lists them as kept, or they would be stripped.
    return QJsonObject{{"format", kFormat},          {"version", kTemplateVersion}, {"name", r.name},
                       {"pipeline", r.pipeline},     {"page", pageJson(r.page)},
                       {"bands", bandsJson(r.bands)}};
}

// Leaves out every member equal to the default object's; nested objects likewise, and dropped
// when nothing of them is left. `keep` members are written always.
QJsonObject withoutDefaults(const QJsonObject &full, const QJsonObject &defaults,
                            std::initializer_list<const char *> keep = {})
{
    QJsonObject out;
    // Example: an element whose only changes are x = 10 and a bold font comes out as
    // {"kind":"label","x":10,"font":{"bold":true}}. The kind is kept, the unchanged frame is
    // skipped, and the font shrinks to its one changed member.
    for (auto it = full.begin(); it != full.end(); ++it) {
        bool always = false;
        for (const char *k : keep)
            always = always || it.key() == QLatin1String(k);
        const QJsonValue def = defaults.value(it.key());
        if (!always && it.value() == def)
            continue;
        // Nested objects recurse without the keep list. Arrays are compared whole, so an array
        // that differs from the default is written in full.
        if (it.value().isObject() && def.isObject()) {
            const QJsonObject inner = withoutDefaults(it.value().toObject(), def.toObject());
            if (!inner.isEmpty())
                out.insert(it.key(), inner);
            continue;
        }
        out.insert(it.key(), it.value());
    }
    return out;
}

QJsonArray bandsJson(const std::vector<Band> &bands)
{
    if (bands.empty())
        return {}; // also ends the recursion while the defaults below are made
    static const QJsonObject bandDefaults = bandJson(Band{});
    static const QJsonObject elementDefaults = elementJson(Element{});
    QJsonArray out;
    for (const Band &b : bands) {
        // The kind is always written because Reader::choice requires it. A band with no elements
        // has an empty array, which equals the default and is dropped.
        QJsonObject band = withoutDefaults(bandJson(b), bandDefaults, {"kind"});
        if (!b.elements.empty()) {
            QJsonArray elements;
            for (const Element &e : b.elements)
                elements.append(withoutDefaults(elementJson(e), elementDefaults, {"kind"}));
            band.insert(QLatin1String("elements"), elements);
        }
        out.append(band);
    }
    return out;
}

// ---- reading ----

struct Refused
{
    // Thrown only by Reader::refuse and caught only in ParseTemplate, which makes its message the
    // read error.
    QString message;
};

// The common prefix for every complaint about content inside a syntactically valid file.
QString damaged(const QString &what)
{
    return QStringLiteral("Die Vorlage ist beschädigt: %1").arg(what);
}

// Use one Reader per parse. elementCount_ counts elements across all bands and sub-reports, so the
// total limit covers the whole file rather than one band.
class Reader
{
public:
    Report read(const QJsonObject &root)
    {
        Report r;
        const QString none;
        // Refuses unknown top-level keys. The default report's JSON lists them all, including
        // "format" and "version".
        allow(root, none, reportJson(Report{}));
        r.name = text(root, none, "name", r.name);
        r.pipeline = text(root, none, "pipeline", r.pipeline);
        // A missing "page" yields an empty object, so every page setting takes its default.
        r.page = page(object(root, none, "page"), path(none, "page"));
        r.bands = bands(root, none, 0);
        return r;
    }

private:
    qsizetype elementCount_ = 0;

    // Builds the location shown in messages. For example, "bands[2].elements[0]" plus "font" gives
    // "bands[2].elements[0].font".
    static QString path(const QString &parent, const char *key)
    {
        return parent.isEmpty() ? QLatin1String(key) : parent + QLatin1Char('.') + QLatin1String(key);
    }

    [[noreturn]] static void refuse(const QString &message) { throw Refused{message}; }

    [[noreturn]] static void wrongType(const QString &where, const char *expected)
    {
        refuse(damaged(QStringLiteral("„%1“ muss %2 sein.").arg(where, QLatin1String(expected))));
    }

    // Every member of `o` must be one this format knows (the members of `full`).
    static void allow(const QJsonObject &o, const QString &where, const QJsonObject &full)
    {
        // The offending key is cut to 80 characters so a long key cannot swell the message.
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!full.contains(it.key()))
                refuse(damaged(QStringLiteral("„%1“ ist kein bekannter Eintrag.")
                                   .arg(where.isEmpty() ? it.key().left(80) : where + QLatin1Char('.') + it.key().left(80))));
    }

    // A missing key returns an empty object, so the caller's own reader fills in every default.
    static QJsonObject object(const QJsonObject &o, const QString &where, const char *key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return {};
        if (!v.isObject())
            wrongType(path(where, key), "ein Objekt");
        return v.toObject();
    }

    static QString text(const QJsonObject &o, const QString &where, const char *key, const QString &def)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return def;
        if (!v.isString())
            wrongType(path(where, key), "ein Text");
        const QString s = v.toString();
        if (s.size() > kMaxText)
            refuse(damaged(QStringLiteral("„%1“ ist länger als %2 Zeichen.").arg(path(where, key)).arg(kMaxText)));
        return s;
    }

    static bool flag(const QJsonObject &o, const QString &where, const char *key, bool def)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return def;
        if (!v.isBool())
            wrongType(path(where, key), "true oder false");
        return v.toBool();
    }

    // The range is inclusive. A margin of 200 is accepted; 200.5 is refused.
    static double number(const QJsonObject &o, const QString &where, const char *key, double def, double lo,
                         double hi)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return def;
        if (!v.isDouble())
            wrongType(path(where, key), "eine Zahl");
        const double d = v.toDouble();
        if (!(d >= lo && d <= hi)) // also refuses NaN
            refuse(damaged(QStringLiteral("„%1“ liegt außerhalb des erlaubten Bereichs (%2 bis %3).")
                               .arg(path(where, key))
                               .arg(lo)
                               .arg(hi)));
        return d;
    }

    // The range is checked first, then fractions. copies 0 fails the range and 2.5 fails as not
    // whole. The int conversion stays within lo..hi.
    static int integer(const QJsonObject &o, const QString &where, const char *key, int def, int lo, int hi)
    {
        const double d = number(o, where, key, def, lo, hi);
        if (d != std::floor(d))
            wrongType(path(where, key), "eine ganze Zahl");
        return int(d);
    }

    // Names match exactly and case-sensitively. With required, a missing key is refused instead of
    // defaulting, which is used for the kinds of bands and elements.
    template <typename E, std::size_t N>
    static E choice(const QJsonObject &o, const QString &where, const char *key, const Name<E> (&names)[N], E def,
                    bool required = false)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined()) {
            if (required)
                refuse(damaged(QStringLiteral("„%1“ fehlt.").arg(path(where, key))));
            return def;
        }
        if (!v.isString())
            wrongType(path(where, key), "ein Text");
        const QString s = v.toString();
        for (const Name<E> &n : names)
            if (s == QLatin1String(n.name))
                return n.value;
        // refuse never returns, so no value is needed after the loop.
        refuse(damaged(QStringLiteral("„%1“ hat den unbekannten Wert „%2“.").arg(path(where, key), s.left(80))));
    }

    static QJsonArray array(const QJsonObject &o, const QString &where, const char *key, qsizetype max)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return {};
        if (!v.isArray())
            wrongType(path(where, key), "eine Liste");
        const QJsonArray a = v.toArray();
        if (a.size() > max)
            refuse(damaged(QStringLiteral("„%1“ hat mehr als %2 Einträge.").arg(path(where, key)).arg(max)));
        return a;
    }

    // Entries that are not objects are refused, with the entry's own path such as "bands[3]".
    static QJsonObject item(const QJsonArray &a, qsizetype i, const QString &where)
    {
        if (!a.at(i).isObject())
            wrongType(where, "ein Objekt");
        return a.at(i).toObject();
    }

    static PageSetup page(const QJsonObject &o, const QString &where)
    {
        static const QJsonObject full = pageJson(PageSetup{});
        allow(o, where, full);
        PageSetup p;
        p.paper = choice(o, where, "paper", kPapers, p.paper);
        p.orientation = choice(o, where, "orientation", kOrientations, p.orientation);
        p.marginLeft = number(o, where, "marginLeft", p.marginLeft, 0, kMaxMargin);
        p.marginTop = number(o, where, "marginTop", p.marginTop, 0, kMaxMargin);
        p.marginRight = number(o, where, "marginRight", p.marginRight, 0, kMaxMargin);
        p.marginBottom = number(o, where, "marginBottom", p.marginBottom, 0, kMaxMargin);
        p.printerName = text(o, where, "printerName", p.printerName);
        p.copies = integer(o, where, "copies", p.copies, 1, 999);
        // Example: A5 portrait is 148 mm wide, so left and right margins of 100 and 50 (150 in
        // total) are refused.
        if (p.marginLeft + p.marginRight >= p.pageWidth() || p.marginTop + p.marginBottom >= p.pageHeight())
            refuse(damaged(QStringLiteral("Die Seitenränder lassen keinen Platz zum Drucken.")));
        return p;
    }

    static Font font(const QJsonObject &o, const QString &where)
    {
        static const QJsonObject full = fontJson(Font{});
        allow(o, where, full);
        Font f;
        f.family = text(o, where, "family", f.family);
        // Point sizes run from 1 to 500.
        f.pointSize = number(o, where, "size", f.pointSize, 1, 500);
        f.bold = flag(o, where, "bold", f.bold);
        f.italic = flag(o, where, "italic", f.italic);
        f.underline = flag(o, where, "underline", f.underline);
        return f;
    }

    static Frame frame(const QJsonObject &o, const QString &where)
    {
        static const QJsonObject full = frameJson(Frame{});
        allow(o, where, full);
        Frame f;
        f.left = flag(o, where, "left", f.left);
        f.top = flag(o, where, "top", f.top);
        f.right = flag(o, where, "right", f.right);
        f.bottom = flag(o, where, "bottom", f.bottom);
        f.width = number(o, where, "width", f.width, 0, kMaxPen);
        return f;
    }

    std::vector<Band> bands(const QJsonObject &o, const QString &where, int depth)
    {
        const QJsonArray a = array(o, where, "bands", kMaxBands);
        std::vector<Band> out;
        out.reserve(std::size_t(a.size()));
        for (qsizetype i = 0; i < a.size(); ++i) {
            // Indices are counted per array and joined to the parent's path, for example
            // "bands[1].elements[0].bands[0]" inside a sub-report.
            const QString at = QStringLiteral("%1[%2]").arg(path(where, "bands")).arg(i);
            Band b = band(item(a, i, at), at, depth);
            // Only the top level (depth 0) may hold page header or page footer bands.
            if (depth > 0 && (b.kind == BandKind::PageHeader || b.kind == BandKind::PageFooter))
                refuse(damaged(QStringLiteral("„%1“: Ein Unterbericht hat keinen Seitenkopf und keinen Seitenfuß.")
                                   .arg(at)));
            out.push_back(std::move(b));
        }
        return out;
    }

    Band band(const QJsonObject &o, const QString &where, int depth)
    {
        static const QJsonObject full = bandJson(Band{});
        allow(o, where, full);
        Band b;
        b.kind = choice(o, where, "kind", kBandKinds, b.kind, true);
        b.height = number(o, where, "height", b.height, 0, kMaxMm);
        b.breakField = text(o, where, "breakField", b.breakField);
        b.keepTogether = flag(o, where, "keepTogether", b.keepTogether);
        b.startOnNewPage = flag(o, where, "startOnNewPage", b.startOnNewPage);
        b.reprintOnNewPage = flag(o, where, "reprintOnNewPage", b.reprintOnNewPage);
        // Group bands need their break field because Report::groupFooter pairs a footer with its
        // header by that field.
        if ((b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter) && b.breakField.isEmpty())
            refuse(damaged(QStringLiteral("„%1“ fehlt.").arg(path(where, "breakField"))));
        const QJsonArray a = array(o, where, "elements", kMaxElementsPerBand);
        b.elements.reserve(std::size_t(a.size()));
        for (qsizetype i = 0; i < a.size(); ++i) {
            // The count is incremented before each element is read and is never reset, so elements
            // in nested sub-reports add to the same total.
            if (++elementCount_ > kMaxElementsTotal)
                refuse(damaged(QStringLiteral("Die Vorlage hat mehr als %1 Elemente.").arg(kMaxElementsTotal)));
            const QString at = QStringLiteral("%1[%2]").arg(path(where, "elements")).arg(i);
            b.elements.push_back(element(item(a, i, at), at, depth));
        }
        return b;
    }

    Element element(const QJsonObject &o, const QString &where, int depth)
    {
        static const QJsonObject full = elementJson(Element{});
        allow(o, where, full);
        Element e;
        e.kind = choice(o, where, "kind", kElementKinds, e.kind, true);
        e.name = text(o, where, "name", e.name);
        e.x = number(o, where, "x", e.x, 0, kMaxMm);
        e.y = number(o, where, "y", e.y, 0, kMaxMm);
        e.width = number(o, where, "width", e.width, 0, kMaxMm);
        e.height = number(o, where, "height", e.height, 0, kMaxMm);
        e.font = font(object(o, where, "font"), path(where, "font"));
        e.alignment = choice(o, where, "alignment", kAlignments, e.alignment);
        e.frame = frame(object(o, where, "frame"), path(where, "frame"));
        e.text = text(o, where, "text", e.text);
        e.field = text(o, where, "field", e.field);
        e.format = text(o, where, "format", e.format);
        e.autoGrow = flag(o, where, "autoGrow", e.autoGrow);
        e.image = image(o, where);
        e.keepAspect = flag(o, where, "keepAspect", e.keepAspect);
        e.lineWidth = number(o, where, "lineWidth", e.lineWidth, 0, kMaxPen);
        e.systemVariable = choice(o, where, "systemVariable", kSystemVariables, e.systemVariable);
        e.calculation = choice(o, where, "calculation", kCalculations, e.calculation);
        e.scope = choice(o, where, "scope", kScopes, e.scope);
        e.group = text(o, where, "group", e.group);
        e.pipeline = text(o, where, "pipeline", e.pipeline);
        e.parameterField = text(o, where, "parameterField", e.parameterField);
        e.parameter = text(o, where, "parameter", e.parameter);
        // Even an empty "bands" array counts here, so it is refused at the maximum depth.
        if (o.contains(QLatin1String("bands"))) {
            if (depth >= kMaxSubReportDepth)
                refuse(damaged(QStringLiteral("Unterberichte sind tiefer als %1 Ebenen verschachtelt.")
                                   .arg(kMaxSubReportDepth)));
            e.bands = bands(o, where, depth + 1);
        }
        return e;
    }

    static QByteArray image(const QJsonObject &o, const QString &where)
    {
        const QJsonValue v = o.value(QLatin1String("image"));
        if (v.isUndefined())
            return {};
        if (!v.isString())
            wrongType(path(where, "image"), "ein Text");
        const QString s = v.toString();
        // Base64 of n bytes takes 4·ceil(n/3) characters. 8 MiB is 8388608 bytes, which gives
        // (2796202 + 1) · 4 = 11184812 characters, so every image up to 8 MiB passes this bound.
        if (s.size() > (kMaxImageBytes / 3 + 1) * 4)
            refuse(damaged(QStringLiteral("Das Bild „%1“ ist größer als %2 MB.")
                               .arg(path(where, "image"))
                               .arg(kMaxImageBytes / (1024 * 1024))));
        // Any character outside the Base64 alphabet fails the decode instead of being skipped.
        const auto decoded = QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Only the canonical spelling, so what is read is written back byte for byte.
        if (!decoded || QString::fromLatin1(decoded.decoded.toBase64()) != s)
            refuse(damaged(QStringLiteral("„%1“ ist kein gültiges Bild (Base64).").arg(path(where, "image"))));
        return decoded.decoded;
    }
};

} // namespace

// Checks run from cheapest to costliest: empty input, size, JSON syntax, format tag, version, and
// only then the full content walk.
ReadResult ParseTemplate(const QByteArray &bytes)
{
    ReadResult result;
    // Input made only of whitespace also counts as empty.
    if (bytes.trimmed().isEmpty()) {
        result.error = QStringLiteral("Die Vorlage ist leer.");
        return result;
    }
    if (bytes.size() > kMaxFileBytes) {
        result.error = QStringLiteral("Die Vorlage ist größer als %1 MB.").arg(kMaxFileBytes / (1024 * 1024));
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.error = damaged(QStringLiteral("Der Text ist ab Zeichen %1 nicht lesbar.").arg(parseError.offset));
        return result;
    }
    const QJsonObject root = doc.object();
    // doc.object() is empty for an array document, and isObject rejects that case as well.
    if (!doc.isObject() || root.value(QLatin1String("format")) != QJsonValue(kFormat)) {
        result.error = QStringLiteral("Die Datei ist keine Berichtsvorlage von Fehlerdoku.");
        return result;
    }
    const QJsonValue version = root.value(QLatin1String("version"));
    const double v = version.toDouble(-1);
    // The version must be a whole number of at least 1. A missing value, a string, 0 or 1.5 are
    // all refused.
    if (!version.isDouble() || v < 1 || v != std::floor(v)) {
        result.error = QStringLiteral("Die Vorlage hat keine gültige Versionsnummer.");
        return result;
    }
    if (v > kTemplateVersion) {
        result.error = QStringLiteral("Die Vorlage wurde mit einer neueren Programmversion gespeichert "
                                      "(Vorlagenversion %1) und kann mit dieser Version nicht gelesen werden.")
                           .arg(v > 1e9 ? QStringLiteral(">1000000000") : QString::number(qint64(v)));
        return result;
    }
    // Only Refused is caught; any other exception passes through to the caller.
    try {
        result.report = Reader().read(root);
    } catch (const Refused &refused) {
        result.error = refused.message;
    }
    return result;
}

ReadResult ReadTemplate(QIODevice &device)
{
    // One byte beyond the limit tells a file that is too large from one that just fits.
    if (!device.isReadable()) {
        ReadResult result;
        // File devices get the operating system's reason; any other device gets a generic one.
        const auto *file = qobject_cast<const QFileDevice *>(&device);
        result.error = QStringLiteral("Die Vorlage kann nicht gelesen werden: %1.")
                           .arg(file ? FileErrorReason(*file, FileAccess::Read) : QStringLiteral("sie ist nicht zum Lesen geöffnet"));
        return result;
    }
    return ParseTemplate(device.read(kMaxFileBytes + 1));
}

// Opens the file read-only and delegates. The message shows the path with the platform's
// separators.
ReadResult ReadTemplate(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReadResult result;
        result.error = QStringLiteral("Die Vorlage „%1“ kann nicht geöffnet werden: %2.")
                           .arg(QDir::toNativeSeparators(path), FileErrorReason(file, FileAccess::Read));
        return result;
    }
    return ReadTemplate(file);
}

QByteArray TemplateBytes(const Report &report)
{
    static const QJsonObject reportDefaults = reportJson(Report{});
    // Indented output with only the changed members. "format" and "version" are kept although they
    // equal the defaults.
    const QJsonObject root = withoutDefaults(reportJson(report), reportDefaults, {"format", "version"});
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString WriteTemplate(const Report &report, const QString &path)
{
    const QByteArray bytes = TemplateBytes(report);
    // The bytes are parsed back before touching the disk. A parse failure reports the reader's
    // reason; a report that reads back different gets the general message.
    const ReadResult check = ParseTemplate(bytes);
    if (!check || *check.report != report)
        return QStringLiteral("Die Vorlage kann nicht gespeichert werden: %1")
            .arg(check ? QStringLiteral("Sie enthält Werte, die sich nicht speichern lassen.") : check.error);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves any existing template untouched.
    QSaveFile file(path);
    // A short write counts as a failure just like a failed open or commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("Die Vorlage „%1“ kann nicht gespeichert werden: %2.")
            .arg(QDir::toNativeSeparators(path), FileErrorReason(file, FileAccess::Write));
    return QString();
}

} // namespace report
