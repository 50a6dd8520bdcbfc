/*
 * Builds a reproducible sample tenant. A seeded splitmix generator drives every choice, so the
 * same options give the same companies, people, articles, prices, defects with kinds, costs and
 * notes, and the same photo and PDF files. FillDemoData writes all rows through one Writer inside
 * a single transaction. It plans every defect first, sorts them by the time found, and only then
 * numbers and inserts them, moves the defect generator past the last number and writes documents.
 * Any exception rolls the transaction back and deletes the files and folders made, and
 * CreateDemoTenant then removes the new tenant folder. runDemoCommand is the command-line entry:
 * it starts an offscreen GUI application and prints the outcome.
 */
#include "demodata.h"

#include "host/core/tenantdb.h"
#include "platform/db/database.h"
#include "platform/db/dberror.h"
#include "platform/db/decimal.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QPageSize>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

namespace hostapp {

namespace {

// ---- lookup codes of a new database (by code, never by their texts) ----
// Company types
constexpr int kOwnCompany = 0, kBranch = 1, kMaterialSupplier = 2, kCustomer = 3, kArticleSupplier = 4;
// Person types
constexpr int kEmployee = 1, kContact = 2;
// Defect types
constexpr int kRawMaterial = 1, kFinishedGoods = 2, kComplaint = 3;
// States
constexpr int kOpen = 0, kClosed = 20;
// Causes
constexpr int kCauseOwn = 10, kCauseMaterialSupplier = 20, kCauseCustomer = 30, kCauseArticleSupplier = 40,
              kCauseOther = 50;
// Cost kinds
constexpr int kRework = 1, kSortOut = 2, kCostShare = 3, kCredit = 4;
// Note flags (bit positions)
constexpr int kFlagUrgent = 0, kFlagBackToMaker = 4, kFlagManagement = 5;
// Defect kinds of a new database
constexpr int kWeaving = 1, kColour = 2, kStains = 3, kSeam = 4, kSize = 5, kHole = 6;
// Defect kinds the sample adds (index into kExtraKinds)
constexpr int kPilling = 101, kTrims = 102, kLabel = 103;

// A deterministic random source (splitmix64): the same seed gives the same data everywhere.
class Rng
{
public:
    // The whole state is one 64-bit word set from the seed: next() advances it by a fixed step and
    // mixes the new value, so the output sequence depends only on the seed and on how many values
    // were drawn before.
    explicit Rng(quint64 seed) : m_state(seed) {}
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Maps next() into 0..n-1 by its remainder; an n of zero or less yields 0 instead of dividing
    // by zero.
    int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }
    // Inclusive on both ends: range(3, 5) is 3 + below(3), so 3, 4 or 5 with equal odds.
    int range(int lo, int hi) { return lo + below(hi - lo + 1); }
    // True when below(100) falls under percent: chance(25) holds for draws 0..24, a quarter of
    // them, and chance(0) never holds.
    bool chance(int percent) { return below(100) < percent; }
    // One element with equal odds, indexed by below(size).
    template <class T> const T &pick(const std::vector<T> &v) { return v[size_t(below(int(v.size())))]; }
    // An index chosen by weights.
    int weighted(const std::vector<int> &weights)
    {
        // Draws r below the sum and walks the weights, subtracting each until r falls inside one.
        // With {30, 35, 35} a draw of 40 passes index 0 (r becomes 10) and lands on index 1. A
        // weight of 0 is never chosen unless all are 0, when below(0) gives 0, no weight exceeds
        // it and the last index is returned.
        int total = 0;
        for (int w : weights)
            total += w;
        int r = below(total);
        for (int i = 0; i < int(weights.size()); ++i) {
            if (r < weights[size_t(i)])
                return i;
            r -= weights[size_t(i)];
        }
        return int(weights.size()) - 1;
    }

private:
    quint64 m_state;
};

// Literals in this file hold umlauts and other non-ASCII text, so they are decoded as UTF-8, not
// as Latin-1.
QString L(const char *utf8) { return QString::fromUtf8(utf8); }
// Amounts are kept as integer cents everywhere and only turned into a db::Decimal with scale 2
// when sent to a column.
QVariant money(qint64 cents) { return QVariant::fromValue(db::Decimal(cents, 2)); }
// Zero-padded parts joined by '-': number(310150, 0, 140) gives "310150-0000-0140". Used for
// material numbers (number, colour, dimension) and article numbers (form, quality, colour).
QString number(int a, int b, int c) { return QString::asprintf("%.6d-%.4d-%.4d", a, b, c); }

// ---- the firms ----

struct Firm
{
    // areaCode and phone are joined by phone(), domain gives the info mail address and the
    // homepage, and favourite sets KENNZEICHEN and weighs a customer fourfold when a complaint
    // picks one.
    const char *shortName, *name1, *name2, *street, *plz, *city, *areaCode, *phone, *domain;
    bool favourite;
};

const Firm kOwn = {"Textilwerke Brenner", "Textilwerke Brenner GmbH & Co. KG", "Damen- und Herrenmode",
                   "Reutlinger Straße 45", "72555", "Metzingen", "07123", "94620", "brenner-textil.de", false};
const Firm kBranches[] = {
    {"Brenner Stammhaus Metzingen", "Textilwerke Brenner GmbH & Co. KG", "Stammhaus Metzingen",
     "Reutlinger Straße 45", "72555", "Metzingen", "07123", "94620", "brenner-textil.de", false},
    {"Brenner Werk Albstadt", "Textilwerke Brenner GmbH & Co. KG", "Werk Albstadt", "Ebinger Straße 110", "72458",
     "Albstadt", "07431", "57830", "brenner-textil.de", false},
};
const Firm kMaterialSuppliers[] = {
    {"Weberei Hohenlohe", "Weberei Hohenlohe GmbH", "", "Gaisbacher Straße 20", "74653", "Künzelsau", "07940",
     "93810", "weberei-hohenlohe.de", true},
    {"Westfälische Baumwollweberei", "Westfälische Baumwollweberei GmbH", "", "Industriestraße 41", "46395",
     "Bocholt", "02871", "24960", "wbw-bocholt.de", true},
    {"Tuchfabrik Pfister", "Tuchfabrik Gebr. Pfister GmbH", "", "Fabrikzeile 7", "95028", "Hof", "09281", "71430",
     "pfister-tuch.de", false},
    {"Seidenweberei Krefeld", "Seidenweberei Krefeld GmbH", "", "Ostwall 118", "47798", "Krefeld", "02151",
     "608200", "seide-krefeld.de", true},
    {"Maschenstoffe Erzgebirge", "Maschenstoffe Erzgebirge GmbH", "", "Buchholzer Straße 55", "09456",
     "Annaberg-Buchholz", "03733", "56710", "maschenstoffe-erzgebirge.de", false},
    {"Spinnerei Münchberg", "Spinnerei Münchberg AG", "", "Kulmbacher Straße 30", "95213", "Münchberg", "09251",
     "87400", "spinnerei-muenchberg.de", false},
    {"Knopffabrik Lausitz", "Knopffabrik Lausitz GmbH", "", "Äußere Weberstraße 21", "02763", "Zittau", "03583",
     "51270", "knopffabrik-lausitz.de", true},
    {"Zutaten Keller", "Zutaten Keller KG", "Reißverschlüsse, Einlagen, Etiketten", "Ulmer Straße 88", "73033",
     "Göppingen", "07161", "67390", "zutaten-keller.de", true},
    {"Plauener Spitze Textil", "Plauener Spitze Textil GmbH", "", "Bahnhofstraße 64", "08523", "Plauen", "03741",
     "22815", "plauener-spitze-textil.de", false},
};
const Firm kArticleSuppliers[] = {
    {"Strickwaren Allgäu", "Strickwaren Allgäu KG", "", "Donaustraße 14", "87700", "Memmingen", "08331", "98250",
     "strickwaren-allgaeu.de", true},
    {"Näherei Zollernalb", "Näherei Zollernalb GmbH", "", "Heselwanger Straße 22", "72336", "Balingen", "07433",
     "38840", "naeherei-zollernalb.de", true},
    {"Trikotagen Metzger", "Trikotagen Metzger GmbH & Co. KG", "", "Sonnenstraße 9", "72458", "Albstadt", "07431",
     "72120", "trikotagen-metzger.de", true},
    {"Hemdenfabrik Gronau", "Hemdenfabrik Gronau GmbH", "", "Enscheder Straße 77", "48599", "Gronau (Westf.)",
     "02562", "93370", "hemdenfabrik-gronau.de", true},
    {"Konfektion Sachsen", "Konfektion Sachsen GmbH", "", "Leipziger Straße 150", "09113", "Chemnitz", "0371",
     "3346120", "konfektion-sachsen.de", false},
    {"Mantelmanufaktur Hofmann", "Mantelmanufaktur Hofmann KG", "", "Provinostraße 52", "86153", "Augsburg",
     "0821", "4550730", "mantel-hofmann.de", false},
};
const Firm kCustomers[] = {
    {"Modehaus Kaiser", "Modehaus Kaiser GmbH", "", "Königstraße 28", "70173", "Stuttgart", "0711", "2293140",
     "modehaus-kaiser.de", true},
    {"Bekleidungshaus Lorenz", "Bekleidungshaus Lorenz KG", "", "Hirschstraße 17", "89073", "Ulm", "0731",
     "9661820", "lorenz-ulm.de", true},
    {"Textil Schröder", "Textil Schröder e.K.", "", "Mönckebergstraße 9", "20095", "Hamburg", "040", "32871450",
     "textil-schroeder.de", true},
    {"Mode am Dom Weber", "Mode am Dom Weber GmbH", "", "Domplatz 5", "93047", "Regensburg", "0941", "5847310",
     "mode-am-dom.de", true},
    {"Kaufhaus Brandt", "Kaufhaus Brandt GmbH & Co. KG", "Einkauf Textil", "Schönbornstraße 4", "97070",
     "Würzburg", "0931", "3509260", "kaufhaus-brandt.de", true},
    {"Modehaus Engel", "Modehaus Engel OHG", "", "Kaiser-Joseph-Straße 210", "79098", "Freiburg im Breisgau",
     "0761", "2178840", "modehaus-engel.de", true},
    {"Damenmode Schuster", "Damenmode Schuster GmbH", "", "Karolinenstraße 33", "90402", "Nürnberg", "0911",
     "2446690", "damenmode-schuster.de", true},
    {"Herrenausstatter Vogt", "Herrenausstatter Vogt e.K.", "", "Schadowstraße 46", "40212", "Düsseldorf", "0211",
     "8693170", "vogt-herrenmode.de", false},
    {"Boutique Sommer", "Boutique Sommer GmbH", "", "Sendlinger Straße 12", "80331", "München", "089", "26019480",
     "boutique-sommer.de", false},
    {"Trachten Huber", "Trachten Huber KG", "", "Max-Josefs-Platz 8", "83022", "Rosenheim", "08031", "381240",
     "trachten-huber.de", true},
    {"Mode Keller", "Mode Keller GmbH", "", "Kaiserstraße 142", "76133", "Karlsruhe", "0721", "1836650",
     "mode-keller-ka.de", false},
    {"Modehaus Wagner", "Modehaus Wagner GmbH", "", "Petersstraße 20", "04109", "Leipzig", "0341", "9613380",
     "modehaus-wagner-leipzig.de", false},
};

// ---- people ----

struct Person
{
    // street, plz and city are the home address of an employee; contacts leave them empty and are
    // written with their customer's address instead. The salutation also decides GESCHLECHT.
    const char *first, *last, *salutation, *function;
    int branch;          // employees: index into kBranches; contacts: -1
    const char *street, *plz, *city;
    int born;            // year
};

const Person kEmployees[] = {
    {"Sabine", "Maier", "Frau", "Qualitätssicherung", 0, "Uhlandstraße 12", "72555", "Metzingen", 1974},
    {"Thomas", "Schneider", "Herr", "Wareneingang", 0, "Mörikeweg 3", "72764", "Reutlingen", 1981},
    {"Petra", "Hofmann", "Frau", "Zuschnitt", 1, "Kelternstraße 21", "72458", "Albstadt", 1969},
    {"Michael", "Wagner", "Herr", "Produktionsleitung", 1, "Im Grund 7", "72336", "Balingen", 1972},
    {"Andrea", "Becker", "Frau", "Einkauf Stoffe", 0, "Schillerstraße 45", "72574", "Bad Urach", 1985},
    {"Jürgen", "Fischer", "Herr", "Vertrieb Süd", 0, "Wiesenweg 2", "72581", "Dettingen an der Erms", 1966},
    {"Claudia", "Schulz", "Frau", "Vertrieb Nord", 0, "Eichendorffstraße 9", "72793", "Pfullingen", 1978},
    {"Stefan", "Koch", "Herr", "Lager und Versand", 1, "Gartenstraße 18", "72458", "Albstadt", 1988},
    {"Monika", "Richter", "Frau", "Leitung Näherei", 1, "Lerchenweg 5", "72461", "Albstadt", 1964},
    {"Markus", "Klein", "Herr", "Qualitätssicherung", 1, "Brühlstraße 31", "72336", "Balingen", 1983},
    {"Birgit", "Wolf", "Frau", "Kundenservice", 0, "Hölderlinstraße 6", "72070", "Tübingen", 1976},
    {"Frank", "Neumann", "Herr", "Geschäftsführung", 0, "Panoramaweg 14", "72555", "Metzingen", 1961},
    {"Katrin", "Schwarz", "Frau", "Musterabteilung", 0, "Kirchstraße 3", "72622", "Nürtingen", 1990},
    {"Alexander", "Zimmermann", "Herr", "Einkauf Zutaten", 0, "Talstraße 27", "72654", "Neckartenzlingen", 1979},
};
// Who records and follows defects (indexes into kEmployees), and who sells.
const std::vector<int> kInspectors = {0, 1, 9, 0, 9, 2, 8, 1};
// kInspectors repeats some indexes, so pick() favours those employees as recorders; kFollowers
// sign the notes, and customer k is served by kSales[k % 2].
const std::vector<int> kFollowers = {0, 9, 10, 4, 13, 3};
const std::vector<int> kSales = {5, 6};

const Person kContacts[] = {
    {"Ulrike", "Bauer", "Frau", "Einkauf Damenmode", -1, "", "", "", 1975},
    {"Martin", "Krüger", "Herr", "Warenannahme", -1, "", "", "", 1982},
    {"Heike", "Lange", "Frau", "Einkauf", -1, "", "", "", 1970},
    {"Wolfgang", "Braun", "Herr", "Geschäftsführer", -1, "", "", "", 1958},
    {"Susanne", "Frank", "Frau", "Inhaberin", -1, "", "", "", 1968},
    {"Dieter", "Keller", "Herr", "Einkauf Herrenmode", -1, "", "", "", 1963},
    {"Anja", "Vogel", "Frau", "Abteilungsleitung DOB", -1, "", "", "", 1980},
    {"Ralf", "Berger", "Herr", "Warenannahme", -1, "", "", "", 1977},
    {"Nicole", "Roth", "Frau", "Einkauf", -1, "", "", "", 1986},
    {"Bernd", "Haas", "Herr", "Filialleitung", -1, "", "", "", 1971},
    {"Tanja", "Seidel", "Frau", "Einkauf", -1, "", "", "", 1984},
    {"Uwe", "Jung", "Herr", "Inhaber", -1, "", "", "", 1960},
    {"Melanie", "Brandt", "Frau", "Einkauf Damenmode", -1, "", "", "", 1988},
    {"Holger", "Ziegler", "Herr", "Reklamationen", -1, "", "", "", 1974},
    {"Silke", "Dietrich", "Frau", "Filialleitung", -1, "", "", "", 1979},
    {"Jens", "Pohl", "Herr", "Einkauf", -1, "", "", "", 1983},
    {"Kerstin", "Sauer", "Frau", "Einkauf Trachten", -1, "", "", "", 1969},
    {"Oliver", "Lehmann", "Herr", "Warenannahme", -1, "", "", "", 1991},
    {"Manuela", "Kraus", "Frau", "Inhaberin", -1, "", "", "", 1966},
};

// ---- colours, articles and materials ----

struct Colour
{
    // number is the colour code used in article numbers, prices and bill lines and as the key of
    // colourIds; rgb is the fabric shade of the generated photos.
    int number;
    const char *name;
    QRgb rgb;
};
const Colour kColours[] = {
    {10, "schwarz", 0x1d1d1f},   {20, "weiß", 0xf2f1ec},     {30, "marine", 0x1f2a44},
    {40, "bordeaux", 0x6b1f2e},  {50, "anthrazit", 0x3b3d40}, {60, "hellgrau meliert", 0xb9b9b4},
    {70, "beige", 0xd8c7a6},     {80, "rosé", 0xe6b8b7},      {90, "tannengrün", 0x1f4d3a},
    {100, "camel", 0xb9874d},    {110, "jeansblau", 0x4a6a8f}, {120, "rot", 0xb2222a},
    {130, "natur", 0xece3cf},    {140, "oliv", 0x6b6b3a},
};
// By index: a Model's group selects its APP$ARTKURB row through groupIds.
const char *const kArticleGroups[] = {"Bluse", "Hemd", "Hose", "Rock", "Kleid", "Pullover", "Strickjacke",
                                      "Blazer", "Mantel", "Jacke", "T-Shirt", "Poloshirt"};
// By index: Material.group selects its APP$MATKURZN row. Group 0 and 1 are fabric and yarn, which
// the defect planning treats as raw material proper; higher groups are trims with their own defect
// kinds.
const char *const kMaterialGroups[] = {"Oberstoff", "Garn", "Futter", "Einlage", "Knöpfe", "Reißverschluss",
                                       "Nähgarn", "Etiketten", "Bündchen", "Wattierung", "Besatz"};

struct Material
{
    // colour and dimension also form the second and third part of the material number.
    int number;
    const char *name1, *name2, *variant;
    int group;      // index into kMaterialGroups
    int supplier;   // index into kMaterialSuppliers
    int cents;      // purchase price
    int colour, dimension;
};
const Material kMaterials[] = {
    {310150, "Viskose-Crêpe", "uni, 140 cm breit", "Stückfärbung", 0, 0, 680, 0, 140},
    {310420, "Seiden-Crêpe de Chine", "16 mm, 114 cm breit", "Stückfärbung", 0, 3, 1890, 0, 114},
    {320110, "Baumwoll-Popeline", "Nm 100/2, 150 cm breit", "garngefärbt", 0, 1, 420, 0, 150},
    {320180, "Oxford-Gewebe", "Baumwolle, 150 cm breit", "garngefärbt", 0, 1, 490, 0, 150},
    {330210, "Stretch-Gabardine", "98 % Baumwolle, 2 % Elasthan", "Stückfärbung", 0, 0, 740, 0, 145},
    {330260, "Baumwoll-Twill", "gewaschen, 148 cm breit", "Stückfärbung", 0, 1, 530, 0, 148},
    {340310, "Wollflanell", "Schurwolle, 150 cm breit", "Stückfärbung", 0, 2, 1460, 0, 150},
    {350120, "Viskose-Jersey", "Single-Jersey, 160 cm", "Stückfärbung", 0, 4, 610, 0, 160},
    {360040, "Merinogarn", "Nm 2/48, extrafein", "rohweiß, auf Kone", 1, 5, 3850, 0, 0},
    {360075, "Kaschmir-Wolle-Garn", "Nm 2/28, 30 % Kaschmir", "rohweiß, auf Kone", 1, 5, 7900, 0, 0},
    {360110, "Baumwollgarn gekämmt", "Nm 2/34", "rohweiß, auf Kone", 1, 5, 1620, 0, 0},
    {330410, "Leinen", "halbgebleicht, 140 cm breit", "Stückfärbung", 0, 0, 1120, 0, 140},
    {340520, "Mantelloden", "Schurwolle, 150 cm breit", "Stückfärbung", 0, 2, 2240, 0, 150},
    {370030, "Nylon-Steppstoff", "wattiert, 145 cm breit", "Stückfärbung", 0, 4, 960, 0, 145},
    {350210, "Bio-Baumwoll-Jersey", "Single-Jersey, 180 cm", "Stückfärbung", 0, 4, 520, 0, 180},
    {350260, "Baumwoll-Piqué", "gekämmt, 180 cm breit", "Stückfärbung", 0, 4, 590, 0, 180},
    {410010, "Futter Viskose-Twill", "140 cm breit", "", 2, 0, 390, 10, 140},
    {420020, "Bügeleinlage", "Gewebe, 90 cm breit", "", 3, 7, 210, 20, 90},
    {430110, "Perlmuttknopf", "11 mm, 4-Loch", "", 4, 6, 18, 20, 11},
    {430240, "Hornknopf", "20 mm, 2-Loch", "", 4, 6, 42, 100, 20},
    {440080, "Metallreißverschluss", "18 cm, nicht teilbar", "", 5, 7, 95, 50, 18},
    {440120, "Nahtreißverschluss", "22 cm, unsichtbar", "", 5, 7, 38, 10, 22},
    {450010, "Nähgarn Polyester", "Nm 120, 5000 m", "farbsortiert", 6, 5, 290, 0, 0},
    {460020, "Webetikett", "Marke, 40 x 15 mm", "", 7, 7, 6, 0, 0},
    {470030, "Rippbündchen", "Baumwolle, 2x2 Rippe", "", 8, 4, 140, 0, 0},
    {480010, "Wattierung", "100 g/m², 150 cm breit", "", 9, 4, 320, 0, 150},
    {490050, "Spitzenborte", "Plauener Spitze, 25 mm", "", 10, 8, 85, 20, 25},
};
// Indexes into kMaterials from row 16 on, in table order, so each Z name must stay in step with
// the rows above when materials are added or moved.
enum { ZLining = 16, ZInterlining, ZPearlButton, ZHornButton, ZMetalZip, ZSeamZip, ZThread, ZLabel, ZRib, ZWadding, ZLace };

struct Line
{
    // material indexes kMaterials, use is the consumption per piece written to VERBRAUCH, and what
    // is the text of the bill line.
    int material;
    double use;
    const char *what;
};
struct Model
{
    // form, quality and a colour number form the three parts of the article number; group indexes
    // kArticleGroups; colours holds three colour numbers, each becoming one article.
    int form, quality, group;
    const char *name;
    int colours[3];
    int maker;   // index into kArticleSuppliers
    int fabric;  // index into kMaterials
    std::vector<Line> lines; // besides the fabric
    const char *sizeFrom, *sizeTo;
    int cents;   // price for the customers
    // Consumption of the fabric per piece, used for the first bill line, which comes before the
    // lines below.
    double fabricUse;
};
const Model kModels[] = {
    {101204, 2100, 0, "Damenbluse Viskose mit Kentkragen", {30, 20, 80}, 1, 0,
     {{ZInterlining, 0.2, "Einlage Kragen"}, {ZPearlButton, 7, "Knöpfe"}, {ZThread, 0.04, "Nähgarn"}, {ZLabel, 1, "Etikett"}},
     "34", "46", 3490, 1.45},
    {101318, 2410, 0, "Seidenbluse mit Schluppe", {20, 10, 40}, 1, 1,
     {{ZPearlButton, 6, "Knöpfe"}, {ZLace, 0.6, "Besatz Spitze"}, {ZThread, 0.04, "Nähgarn"}, {ZLabel, 1, "Etikett"}},
     "34", "44", 7990, 1.6},
    {102410, 1120, 1, "Herrenhemd Popeline Kentkragen", {20, 110, 60}, 3, 2,
     {{ZInterlining, 0.25, "Einlage Kragen und Manschetten"}, {ZPearlButton, 9, "Knöpfe"}, {ZThread, 0.05, "Nähgarn"},
      {ZLabel, 1, "Etikett"}},
     "38", "46", 3290, 1.7},
    {102455, 1180, 1, "Herrenhemd Oxford Button-down", {20, 110, 80}, 3, 3,
     {{ZInterlining, 0.2, "Einlage Manschetten"}, {ZPearlButton, 11, "Knöpfe"}, {ZThread, 0.05, "Nähgarn"},
      {ZLabel, 1, "Etikett"}},
     "38", "46", 3690, 1.75},
    {103120, 3210, 2, "Damenhose Stretch-Gabardine", {10, 30, 70}, 4, 4,
     {{ZSeamZip, 1, "Reißverschluss"}, {ZHornButton, 1, "Bundknopf"}, {ZThread, 0.06, "Nähgarn"}, {ZLabel, 1, "Etikett"}},
     "34", "46", 4990, 1.3},
    {103260, 3260, 2, "Herren-Chino Baumwoll-Twill", {70, 30, 140}, 4, 5,
     {{ZMetalZip, 1, "Reißverschluss"}, {ZHornButton, 1, "Bundknopf"}, {ZThread, 0.07, "Nähgarn"}, {ZLabel, 1, "Etikett"}},
     "44", "56", 4490, 1.4},
    {104015, 3410, 3, "Faltenrock Wollflanell", {60, 30, 40}, 1, 6,
     {{ZLining, 0.6, "Futter"}, {ZSeamZip, 1, "Reißverschluss"}, {ZThread, 0.04, "Nähgarn"}, {ZLabel, 1, "Etikett"}},
     "34", "44", 5990, 1.2},
    {105230, 3520, 4, "Jerseykleid mit Bindegürtel", {10, 30, 90}, 2, 7,
     {{ZThread, 0.06, "Nähgarn"}, {ZLabel, 1, "Etikett"}}, "34", "44", 6490, 2.1},
    {106110, 3610, 5, "Herrenpullover Merino V-Ausschnitt", {30, 50, 40}, 0, 8,
     {{ZLabel, 1, "Etikett"}}, "46", "56", 6990, 0.35},
    {106140, 3790, 5, "Damen-Rollkragenpullover Kaschmirmischung", {70, 10, 80}, 0, 9,
     {{ZLabel, 1, "Etikett"}}, "S", "XL", 9990, 0.3},
    {107020, 3620, 6, "Strickjacke Baumwolle mit Knopfleiste", {130, 30, 60}, 0, 10,
     {{ZHornButton, 6, "Knöpfe"}, {ZLabel, 1, "Etikett"}}, "S", "XL", 5990, 0.45},
    {108300, 4110, 7, "Damenblazer Leinen", {70, 20, 30}, 5, 11,
     {{ZLining, 1.1, "Futter"}, {ZInterlining, 0.6, "Einlage Vorderteil"}, {ZHornButton, 2, "Knöpfe"},
      {ZThread, 0.08, "Nähgarn"}, {ZLabel, 1, "Etikett"}},
     "34", "44", 8990, 1.6},
    {109500, 5120, 8, "Damenmantel Loden zweireihig", {100, 50, 30}, 5, 12,
     {{ZLining, 1.9, "Futter"}, {ZInterlining, 0.9, "Einlage Vorderteil"}, {ZHornButton, 8, "Knöpfe"},
      {ZThread, 0.12, "Nähgarn"}, {ZLabel, 1, "Etikett"}},
     "34", "46", 18900, 2.6},
    {109620, 5240, 9, "Steppjacke Herren", {30, 10, 90}, 5, 13,
     {{ZLining, 1.6, "Futter"}, {ZWadding, 1.7, "Wattierung"}, {ZMetalZip, 1, "Reißverschluss"},
      {ZRib, 0.3, "Bündchen"}, {ZThread, 0.1, "Nähgarn"}, {ZLabel, 1, "Etikett"}},
     "46", "56", 12900, 1.9},
    {110100, 6110, 10, "T-Shirt Rundhals Bio-Baumwolle", {20, 10, 60}, 2, 14,
     {{ZRib, 0.15, "Halsbündchen"}, {ZThread, 0.03, "Nähgarn"}, {ZLabel, 1, "Etikett"}}, "S", "XXL", 1490, 0.8},
    {110210, 6180, 11, "Poloshirt Piqué", {30, 20, 120}, 2, 15,
     {{ZPearlButton, 3, "Knöpfe"}, {ZRib, 0.2, "Kragen und Bündchen"}, {ZThread, 0.03, "Nähgarn"},
      {ZLabel, 1, "Etikett"}},
     "S", "XXL", 2790, 0.9},
};

// ---- defect texts by kind ----

struct KindText
{
    // Defect texts for one kind key: material texts describe raw-material defects, garment texts
    // the other two types. Only the first kind of a defect chooses its description.
    int kind;
    std::vector<const char *> material, garment;
};
const KindText kKindTexts[] = {
    {kWeaving,
     {"Fadenbruch im Schuss, etwa alle 3 m", "Webnester über mehrere Meter der Partie", "Schussstreifen über die ganze Warenbreite",
      "Kettfaden fehlt in der Rollenmitte", "Dick- und Dünnstellen im Garn"},
     {"Webfehler im Vorderteil verarbeitet", "Fadenzieher im Oberstoff", "Schussstreifen im Rückenteil"}},
    {kColour,
     {"Farbe weicht vom freigegebenen Ausfallmuster ab", "Partiedifferenz zwischen zwei Rollen", "Kante heller als die Warenmitte",
      "Reibechtheit ungenügend, Farbe färbt ab"},
     {"Farbunterschied zwischen Vorder- und Rückenteil", "Farbe blutet bei 30 °C Wäsche aus", "Ärmel heller als Vorderteil",
      "Farbton weicht von der Bestellung ab"}},
    {kStains,
     {"Ölflecken auf der Warenbahn", "Stockflecken nach Lagerung im Wareneingang", "Schmutzstreifen an der Webkante"},
     {"Ölflecken an der Vorderkante", "Kreidezeichen nicht entfernt", "Schmutzflecken am Kragen", "Klebereste vom Etikett"}},
    {kSeam,
     {"Naht der Rollenenden aufgegangen"},
     {"Seitennaht aufgegangen", "Saum ungleichmäßig genäht", "Stichlänge zu groß, Naht zieht Falten",
      "Knopflöcher nicht aufgeschnitten", "Ärmel schief eingesetzt", "Kragenspitzen ungleich lang"}},
    {kSize,
     {"Warenbreite 138 statt 145 cm", "Rolle 12 m kürzer als auf dem Lieferschein", "Einlauf nach der Wäsche 6 % statt höchstens 3 %"},
     {"Ärmellänge 2 cm kürzer als in der Maßtabelle", "Bundweite weicht bis 3 cm ab", "Rückenlänge in Größe 40 zu kurz",
      "Teile laufen nach der Wäsche eine Größe ein"}},
    {kHole,
     {"Löcher in der Ware nach dem Ausrüsten", "Rolle beim Transport beschädigt, Außenlagen durchstoßen",
      "Knoten und Löcher in der Maschenware"},
     {"Loch im Vorderteil, vermutlich vom Zuschnitt", "Laufmasche am Ärmel", "Einschnitt an der Tasche",
      "Transportschaden, Karton durchnässt"}},
    {kPilling,
     {"Starke Knötchenbildung schon im Scheuertest", "Pillingnote 2 statt vereinbart 4"},
     {"Starke Knötchenbildung nach kurzer Tragezeit", "Pilling an Ärmeln und Seitenteilen"}},
    {kTrims,
     {"Knöpfe der Lieferung mit Rissen", "Reißverschlüsse laufen schwer"},
     {"Knöpfe lösen sich, Annähfaden zu schwach", "Reißverschluss klemmt", "Reißverschluss springt auf",
      "Knöpfe in falscher Farbe angenäht"}},
    {kLabel,
     {"Rollenetikett mit falscher Partienummer"},
     {"Pflegeetikett fehlt", "Größenetikett vertauscht (38 statt 40)", "Falsche Materialangabe auf dem Etikett",
      "Preisetikett mit falscher EAN"}},
};
struct ExtraKind
{
    // key is the sample's own kind key, kept apart from the database IDs; factor becomes
    // KOSTENFAKTOR and sets the cost-share rows to price * factor / 100.
    int key;
    const char *name;
    int factor;
};
const ExtraKind kExtraKinds[] = {{kPilling, "Pilling", 35}, {kTrims, "Zutaten fehlerhaft", 15}, {kLabel, "Etikett / Kennzeichnung", 10}};

// ---- writing ----

// Inserts with parameters through prepared statements kept per column list.
class Writer
{
public:
    // Holds references only: the database and transaction must outlive the Writer, and every
    // statement it runs belongs to that one transaction.
    Writer(db::Database &d, db::Transaction &tr) : m_db(d), m_tr(tr) {}

    // Inserts a row; returns the ID the database gave it (or the one sent).
    qint64 insert(const char *table, const std::vector<std::pair<const char *, QVariant>> &values)
    {
        // Builds the column list and named parameters in the order given, e.g. {A, B} gives "(A,
        // B) values (:A, :B)".
        QString cols, params;
        for (const auto &v : values) {
            if (!cols.isEmpty()) {
                cols += QStringLiteral(", ");
                params += QStringLiteral(", ");
            }
            cols += QLatin1String(v.first);
            params += QLatin1Char(':') + QLatin1String(v.first);
        }
        const QString sql = QStringLiteral("insert into %1 (%2) values (%3) returning ID")
                                .arg(QLatin1String(table), cols, params);
        // The SQL text is the cache key, so rows sent with the same table and column order reuse
        // one prepared query; the same columns in another order get a second query.
        auto &q = m_queries[sql];
        if (!q) {
            q = std::make_unique<db::Query>(&m_db, &m_tr);
            q->setSql(sql);
        }
        // Every column of the list is set again on each call, so no value of the previous row can
        // carry over.
        for (const auto &v : values)
            q->setParam(QLatin1String(v.first), v.second);
        q->exec();
        // The ID comes from the returning clause, the only result column.
        return q->value(0).toLongLong();
    }

    QVariant value(const QString &sql, const QVariantHash &params = {})
    {
        // Runs a select inside the write transaction, so it sees rows inserted earlier in this
        // run.
        return db::Query::selectValue(m_tr, sql, params);
    }

    void exec(const QString &sql, const QVariantHash &params = {})
    {
        // A fresh query for each call, for statements that run once, such as the update of a
        // defect's file count.
        db::Query q(&m_db, &m_tr);
        q.setSql(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.setParam(it.key(), it.value());
        q.exec();
    }

    // The next number of a number range, as a form draws it; empty when the range gives none.
    QString rangeNumber(const char *ident, const QVariant &subIdent, const QDate &day)
    {
        // Asks the procedure for the range ident with the sub ident (here a company or person
        // type) and the day; a NULL result becomes an empty string.
        return value(QStringLiteral("select NR from SP_GET_NUMMER(:IDENT, :SUB, :DATUM, NULL, NULL, 1)"),
                     {{QStringLiteral("IDENT"), QString::fromLatin1(ident)}, {QStringLiteral("SUB"), subIdent},
                      {QStringLiteral("DATUM"), day}})
            .toString();
    }

private:
    db::Database &m_db;
    db::Transaction &m_tr;
    std::map<QString, std::unique_ptr<db::Query>> m_queries;
};

QString phone(const Firm &f, const QString &extension = QString())
{
    // Joins area code and number with '-' and appends the extension: area code "0111", number
    // "222" and extension "0" give "0111-2220".
    return QLatin1String(f.areaCode) + QLatin1Char('-') + QLatin1String(f.phone) + extension;
}

QString mailName(const QString &first, const QString &last)
{
    // Initial and surname in lower case. Umlauts and ß are spelt out after lowering, so uppercase
    // ones are covered too: initial "X" and surname "Größe" give "x.groesse".
    QString s = first.left(1).toLower() + QLatin1Char('.') + last.toLower();
    s.replace(QStringLiteral("ä"), QStringLiteral("ae")).replace(QStringLiteral("ö"), QStringLiteral("oe"));
    s.replace(QStringLiteral("ü"), QStringLiteral("ue")).replace(QStringLiteral("ß"), QStringLiteral("ss"));
    return s;
}

// minutes counts from midnight: at(d, 9 * 60 + 12) is 09:12 on d.
QDateTime at(const QDate &d, int minutes) { return QDateTime(d, QTime(0, 0).addSecs(minutes * 60)); }

// A working day on or before `d`.
QDate workingDay(QDate d)
{
    // dayOfWeek is 6 for Saturday and 7 for Sunday, so a Saturday steps back one day and a Sunday
    // two, both to the Friday before.
    while (d.dayOfWeek() > 5)
        d = d.addDays(-1);
    return d;
}

struct Defect
{
    // Type 1 to 3 (raw material, finished goods, complaint). Index fields refer to the tables
    // above, with -1 for none.
    int type = 0;
    QDateTime found, recorded;
    int inspector = 0;        // index into kEmployees
    // After planning, colour holds article index * 1000 + colour number for article defects:
    // article 7 in colour 30 is stored as 7030.
    int model = -1, colour = 0, material = -1, maker = -1, customer = -1, contact = -1;
    int materialSupplier = -1;
    std::vector<int> kinds;   // kind keys
    // of is the count delivered or checked, pieces the defective part of it, at least 1.
    int pieces = 0, of = 0;
    qint64 priceCents = 0;
    bool chargeMaker = false, chargeCustomer = false, chargeMaterial = false;
    // pa stays 0 except for finished goods and is written to PANUMMER only when above 0.
    int pa = 0;
    QString description, remark;
    bool closed = false;
    QDate closedOn;
    int cause = 0;
    // id is set only after sorting; costCents sums cents * pieces over the cost rows.
    qint64 id = 0;
    qint64 costCents = 0;
};

// A photo of the defect: the fabric in its colour with a marked spot, and its caption.
bool writePhoto(const QString &path, QRgb fabric, int seed, const QString &caption)
{
    // A plain 800 x 600 ground in the fabric colour; all drawing below depends only on the colour,
    // seed and caption, so the same inputs give the same picture.
    QImage img(800, 600, QImage::Format_RGB32);
    const QColor base(fabric);
    img.fill(base);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The weave: fine threads a little lighter and darker than the ground.
    const QColor light = base.lighter(112), dark = base.darker(115);
    // Horizontal threads every 4 px alternate light and dark and slope by ((y * 7 + seed) % 5) -
    // 2, that is -2..2 px, so different seeds give different weaves.
    for (int y = 0; y < img.height(); y += 4) {
        p.setPen(QPen((y / 4) % 2 ? light : dark, 1));
        p.drawLine(0, y, img.width(), y + ((y * 7 + seed) % 5) - 2);
    }
    // Vertical threads every 6 px, sloped the same way with x * 3 + seed.
    for (int x = 0; x < img.width(); x += 6) {
        p.setPen(QPen((x / 6) % 2 ? light : dark, 1));
        p.drawLine(x, 0, x + ((x * 3 + seed) % 5) - 2, img.height());
    }
    // The defect and the inspector's marking around it.
    const int cx = 220 + (seed * 37) % 360, cy = 170 + (seed * 53) % 240;
    p.setPen(Qt::NoPen);
    p.setBrush(base.darker(160));
    // The spot is a dark ellipse with radii 14..22 and 6..10 px, varied by the seed.
    p.drawEllipse(QPoint(cx, cy), 14 + seed % 9, 6 + seed % 5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(220, 30, 30), 5));
    p.drawEllipse(QPoint(cx, cy), 70, 55);
    QFont font = p.font();
    font.setPixelSize(22);
    p.setFont(font);
    const QRect band(0, img.height() - 44, img.width(), 44);
    // The caption band is white at alpha 215, so the weave still shows faintly behind the text.
    p.fillRect(band, QColor(255, 255, 255, 215));
    p.setPen(Qt::black);
    p.drawText(band.adjusted(14, 0, -14, 0), Qt::AlignVCenter | Qt::AlignLeft, caption);
    p.end();
    // Saved as JPEG at quality 85; the result is false when the file could not be written, which
    // the caller turns into an error.
    return img.save(path, "JPG", 85);
}

// The inspection report of a defect as a one-page PDF.
bool writeReport(const QString &path, const QStringList &lines)
{
    // At 150 dpi an A4 page is about 1240 x 1754 device pixels; the text starts 150 px from the
    // left and 120 px from the top.
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(150);
    pdf.setCreator(QStringLiteral("Fehlerdoku"));
    pdf.setTitle(lines.value(0));
    QPainter p(&pdf);
    // An inactive painter means the PDF could not be started; that is the only failure reported
    // here.
    if (!p.isActive())
        return false;
    QFont title = p.font();
    title.setPointSize(16);
    title.setBold(true);
    QFont body = p.font();
    body.setPointSize(11);
    int y = 120;
    p.setFont(title);
    p.drawText(QPoint(150, y), lines.value(0));
    y += 70;
    p.setFont(body);
    for (int i = 1; i < lines.size(); ++i) {
        p.drawText(QPoint(150, y), lines.at(i));
        y += lines.at(i).isEmpty() ? 30 : 45;
    }
    p.end();
    return true;
}

} // namespace

// The sample always goes into a tenant of this name, and CreateDemoTenant refuses when it already
// exists.
QString DemoTenantName() { return QStringLiteral("Beispiel"); }

QString DefectDocumentRoot(const QString &dataFolder, const QString &tenantPath)
{
    // Names the document folder after the folder holding the tenant path: with data folder D and
    // tenant path P/Q/R the root is D/Fehlerdok/Q/; an empty tenant path gives D/Fehlerdok/, and a
    // folder name of "." counts as none.
    const QString tenant = QDir::cleanPath(tenantPath);
    QString parentName = tenant.isEmpty() ? QString() : QFileInfo(tenant).absoluteDir().dirName();
    if (parentName == QLatin1String("."))
        parentName.clear();
    QString root = QDir::cleanPath(dataFolder + QStringLiteral("/Fehlerdok/") + parentName);
    // Always ends in '/', because callers append the defect number and file names directly.
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root;
}

DemoCounts FillDemoData(db::Database &database, const QString &documentRoot, const DemoOptions &o,
                        const DemoProgress &progress)
{
    // An invalid day in the options means the current date; a fixed day together with the fixed
    // seed makes runs repeat exactly.
    const QDate today = o.today.isValid() ? o.today : QDate::currentDate();
    Rng rng(o.seed);
    DemoCounts n;
    // Reports progress and turns a false answer from the callback into DemoCancelled, which the
    // catch below turns into rollback and cleanup before passing it on.
    auto step = [&](int percent, const char *what) {
        if (progress && !progress(percent, QString::fromUtf8(what)))
            throw DemoCancelled();
    };
    // Files and folders written, removed again when anything fails.
    QStringList files, folders;
    // One write transaction for all rows, so a failure at any step leaves none of the sample in
    // the database.
    db::Transaction tr(&database, db::Transaction::writeParams());
    tr.start();
    Writer w(database, tr);
    // Master data was entered over the years before the twelve months.
    const QDateTime setUp = at(workingDay(today.addDays(-420)), 9 * 60 + 12);

    try {
        step(0, "Firmen");
        // ---- companies
        auto addFirm = [&](const Firm &f, int type, const QDate &since, int index) -> qint64 {
            // Creation time lies 30 to 1500 days before setUp plus 0 to 7 whole hours. The number
            // range is drawn for that day and company type, and an empty number is stored as NULL.
            const QDateTime dc = setUp.addDays(-rng.range(30, 1500)).addSecs(rng.range(0, 7) * 3600);
            const QString nummer = w.rangeNumber("firmen", type, dc.date());
            const QString name2 = QString::fromUtf8(f.name2);
            const qint64 id = w.insert(
                "FIRMEN",
                {{"KURZBEZEICHNUNG", L(f.shortName)}, {"NAME1", L(f.name1)},
                 {"NAME2", name2.isEmpty() ? QVariant() : QVariant(name2)}, {"BEZEICHNUNG", L(f.name1)},
                 {"LAND", QStringLiteral("D")}, {"PLZ", L(f.plz)}, {"ORT", L(f.city)}, {"STRASSE", L(f.street)},
                 {"TYP", type}, {"TELEFON1", phone(f, QStringLiteral("0"))},
                 {"TELEFAX", phone(f, QStringLiteral("99"))},
                 {"EMAIL", QStringLiteral("info@") + L(f.domain)}, {"HOMEPAGE", QStringLiteral("www.") + L(f.domain)},
                 {"NUMMER", nummer.isEmpty() ? QVariant() : QVariant(nummer)},
                 {"KUNDE_SEIT", since.isValid() ? QVariant(since) : QVariant()},
                 {"KENNZEICHEN", f.favourite ? 1 : 0},
                 {"BEMERKUNGEN", index == 0 && type == kCustomer
                                     ? QVariant(QStringLiteral("Lieferung nur nach Avis, Warenannahme Mo-Fr 7-12 Uhr."))
                                     : QVariant()},
                 {"DC", dc}, {"DM", dc}});
            ++n.companies;
            n.favourites += f.favourite ? 1 : 0;
            return id;
        };
        // The own company and the branches are inserted first; the branch IDs keep the order of
        // kBranches, which Person.branch indexes.
        addFirm(kOwn, kOwnCompany, QDate(), 0);
        std::vector<qint64> branchIds, matIds, artIds, custIds;
        for (const Firm &f : kBranches) {
            branchIds.push_back(addFirm(f, kBranch, QDate(), 0));
            ++n.branches;
        }
        // The branches are the tenant's own: the head office first.
        for (size_t i = 0; i < branchIds.size(); ++i)
            w.insert("FILIALE",
                     {{"FIRMEN_ID", branchIds[i]}, {"ZENTRALE", i == 0 ? 1 : 0},
                      {"STEUERNUMMER", QStringLiteral("80013/45872")}, {"HR_NUMMER", QStringLiteral("HRA 351287")},
                      {"AMTSGERICHT", QStringLiteral("Stuttgart")}, {"GESCHAEFTSFUEHRER", QStringLiteral("Frank Neumann")},
                      {"ABSENDERZEILE", L("Textilwerke Brenner GmbH & Co. KG · Reutlinger Straße 45 · 72555 Metzingen")},
                      {"DC", setUp}, {"DM", setUp}});
        // The ID vectors keep table order, so an index into kMaterialSuppliers, kArticleSuppliers
        // or kCustomers finds the company's ID.
        for (int i = 0; i < int(std::size(kMaterialSuppliers)); ++i)
            matIds.push_back(addFirm(kMaterialSuppliers[i], kMaterialSupplier, QDate(), i));
        for (int i = 0; i < int(std::size(kArticleSuppliers)); ++i)
            artIds.push_back(addFirm(kArticleSuppliers[i], kArticleSupplier, QDate(), i));
        // Customer-since dates spread by index: year offset (i * 5) % 14 and month 1 + (i * 7) %
        // 12 on day 1, so i = 1 gives offset 5 and month 8.
        for (int i = 0; i < int(std::size(kCustomers)); ++i)
            custIds.push_back(addFirm(kCustomers[i], kCustomer, QDate(2008 + (i * 5) % 14, 1 + (i * 7) % 12, 1), i));

        step(10, "Mitarbeiter und Ansprechpartner");
        // ---- employees (each in one of the two branches) and the customers' contact persons
        std::vector<qint64> employeeIds;
        for (int i = 0; i < int(std::size(kEmployees)); ++i) {
            const Person &p = kEmployees[i];
            const Firm &branch = kBranches[p.branch];
            // Employees were created 10 to 2000 days before setUp; their ident comes from the
            // person range for the employee type.
            const QDateTime dc = setUp.addDays(-rng.range(10, 2000));
            const QString first = L(p.first), last = L(p.last);
            const QString ident = w.rangeNumber("person", kEmployee, dc.date());
            // The extension is 10 + 3i on the branch number; the mobile number takes one of four
            // prefixes by i % 4 and 3000000 + (i * 7919 + 1234567) % 6999999 as digits. Birthdays
            // use month 1 + (5i + 3) % 12 and day 1 + (11i + 6) % 28, valid in every month.
            employeeIds.push_back(w.insert(
                "PERSON",
                {{"NACHNAME", last}, {"VORNAME", first}, {"ANREDE", L(p.salutation)},
                 {"GESCHLECHT", qstrcmp(p.salutation, "Herr") == 0 ? 1 : 0}, {"TYP", kEmployee},
                 {"FIRMEN_ID", branchIds[size_t(p.branch)]}, {"FUNKTION", L(p.function)},
                 {"IDENTNR", ident.isEmpty() ? QVariant() : QVariant(ident)},
                 {"STRASSE", L(p.street)}, {"PLZ", L(p.plz)}, {"ORT", L(p.city)}, {"LAND", QStringLiteral("D")},
                 {"TELEFON1", phone(branch, QString::number(10 + i * 3))},
                 {"MOBIL", QStringLiteral("01%1-%2").arg(QStringList{QStringLiteral("51"), QStringLiteral("60"),
                                                                      QStringLiteral("71"), QStringLiteral("76")}
                                                             .at(i % 4))
                               .arg(3000000 + (i * 7919 + 1234567) % 6999999)},
                 {"EMAIL", mailName(first, last) + QStringLiteral("@") + L(branch.domain)},
                 {"GEBOREN_AM", QDate(p.born, 1 + (i * 5 + 3) % 12, 1 + (i * 11 + 6) % 28)},
                 {"NATIONALITAET", QStringLiteral("deutsch")}, {"DC", dc}, {"DM", dc}}));
            ++n.employees;
        }
        // Contacts: one or two for every customer.
        std::vector<std::vector<qint64>> contactsOf(custIds.size());
        // contactIndexOf keeps each contact's row in kContacts beside its ID, so notes can later
        // show its salutation and surname.
        std::vector<std::vector<int>> contactIndexOf(custIds.size());
        {
            int c = 0;
            for (int k = 0; k < int(custIds.size()); ++k) {
                // Customers with k % 3 == 1 get one contact, the others two, taken from kContacts
                // in order. Twelve customers would need twenty; the loop stops when the nineteen
                // rows are used, so the last customer gets one.
                const int count = (k % 3 == 1) ? 1 : 2;
                for (int j = 0; j < count && c < int(std::size(kContacts)); ++j, ++c) {
                    const Person &p = kContacts[c];
                    const Firm &f = kCustomers[k];
                    const QString first = L(p.first), last = L(p.last);
                    const QDateTime dc = setUp.addDays(-rng.range(10, 900));
                    const QString ident = w.rangeNumber("person", kContact, dc.date());
                    // Contacts take their customer's address and an extension of 20 or 31 on the
                    // customer's number.
                    contactsOf[size_t(k)].push_back(w.insert(
                        "PERSON",
                        {{"NACHNAME", last}, {"VORNAME", first}, {"ANREDE", L(p.salutation)},
                         {"GESCHLECHT", qstrcmp(p.salutation, "Herr") == 0 ? 1 : 0}, {"TYP", kContact},
                         {"FIRMEN_ID", custIds[size_t(k)]}, {"FUNKTION", L(p.function)},
                         {"IDENTNR", ident.isEmpty() ? QVariant() : QVariant(ident)},
                         {"STRASSE", L(f.street)}, {"PLZ", L(f.plz)}, {"ORT", L(f.city)}, {"LAND", QStringLiteral("D")},
                         {"TELEFON1", phone(f, QString::number(20 + j * 11))},
                         {"EMAIL", mailName(first, last) + QStringLiteral("@") + L(f.domain)},
                         {"NATIONALITAET", QStringLiteral("deutsch")}, {"DC", dc}, {"DM", dc}}));
                    contactIndexOf[size_t(k)].push_back(c);
                    ++n.contacts;
                }
            }
        }

        step(20, "Farben, Materialien und Artikel");
        // ---- lookup lists of articles and materials
        std::map<int, qint64> colourIds;
        // colourIds maps the colour number, not the table index, to its ID, since models and
        // articles name colours by number.
        for (int i = 0; i < int(std::size(kColours)); ++i)
            colourIds[kColours[i].number] = w.insert(
                "APP$FARBEN", {{"FARBE", L(kColours[i].name)}, {"NUMMER", kColours[i].number}, {"AKTIV", 1}, {"SORTIERUNG", i + 1}});
        std::vector<qint64> groupIds, materialGroupIds;
        for (int i = 0; i < int(std::size(kArticleGroups)); ++i)
            groupIds.push_back(w.insert("APP$ARTKURB", {{"KURZBEZ", L(kArticleGroups[i])}, {"AKTIV", 1},
                                                        {"NUMMER", i + 1}, {"SORTIERUNG", i + 1}}));
        for (int i = 0; i < int(std::size(kMaterialGroups)); ++i)
            materialGroupIds.push_back(w.insert("APP$MATKURZN", {{"KURZNAME", L(kMaterialGroups[i])}, {"AKTIV", 1},
                                                                 {"NUMMER", i + 1}, {"SORTIERUNG", i + 1}}));
        // ---- materials
        std::vector<qint64> materialIds;
        for (const Material &m : kMaterials) {
            const QDateTime dc = setUp.addDays(-rng.range(30, 700));
            // VARBEZ is NULL for an empty variant; the supplier index maps through matIds and the
            // group through materialGroupIds.
            materialIds.push_back(w.insert(
                "MATERIAL",
                {{"MATNUMMER", number(m.number, m.colour, m.dimension)}, {"MATERIALNR", m.number},
                 {"KURZNAME_ID", materialGroupIds[size_t(m.group)]}, {"NAME1", L(m.name1)}, {"NAME2", L(m.name2)},
                 {"VARBEZ", *m.variant ? QVariant(L(m.variant)) : QVariant()}, {"FARBE", m.colour},
                 {"ABM", m.dimension}, {"LIEFERER_ID", matIds[size_t(m.supplier)]}, {"EKPREIS", money(m.cents)},
                 {"DC", dc}, {"DM", dc}}));
            ++n.materials;
        }
        // ---- articles: every model in three colours, with its bill of materials and its customers
        struct Article { qint64 id; int model; int colour; };
        std::vector<Article> articles;
        // For each customer, the articles it has a price for and that price in cents; complaints
        // draw their article and price from here.
        std::vector<std::vector<std::pair<size_t, qint64>>> pricesOf(custIds.size()); // article index, cents
        for (int mi = 0; mi < int(std::size(kModels)); ++mi) {
            const Model &m = kModels[mi];
            // Each model gives three articles, one per colour, with article number
            // form-quality-colour; every fourth model carries a remark.
            for (int c : m.colours) {
                const Colour *col = std::find_if(std::begin(kColours), std::end(kColours),
                                                 [c](const Colour &x) { return x.number == c; });
                const QDateTime dc = setUp.addDays(-rng.range(20, 500));
                const qint64 id = w.insert(
                    "ARTIKEL",
                    {{"BEZEICHNUNG", L(m.name) + QStringLiteral(", ") + L(col->name)},
                     {"DIZEVAVO", number(m.form, m.quality, c)}, {"AFFORM", m.form}, {"AFQUAL", m.quality}, {"AFFB", c},
                     {"FARBE_ID", colourIds[c]}, {"KURZB_ID", groupIds[size_t(m.group)]}, {"AKTIV", 1},
                     {"BEMERKUNG", mi % 4 == 0 ? QVariant(QStringLiteral("Nachfolger des Vorjahresmodells, Passform überarbeitet"))
                                                : QVariant()},
                     {"DC", dc}, {"DM", dc}});
                articles.push_back({id, mi, c});
                ++n.articles;
                // Bill of materials: the fabric first, then the trims.
                std::vector<Line> lines;
                // The fabric line is labelled as yarn for a group 1 material and as outer fabric
                // otherwise.
                lines.push_back({m.fabric, m.fabricUse, kMaterials[m.fabric].group == 1 ? "Garn" : "Oberstoff"});
                lines.insert(lines.end(), m.lines.begin(), m.lines.end());
                // Positions count 10, 20, 30 in the order of the lines.
                int pos = 10;
                for (const Line &l : lines) {
                    // The sample size is "M" when the smallest size starts with a letter (first
                    // character at or above 'A') and "38" for numeric sizes; the fabric line takes
                    // the article colour, trims keep their own colour code.
                    w.insert("STLISTE",
                             {{"ARTIKEL_ID", id}, {"MATERIAL_ID", materialIds[size_t(l.material)]}, {"POS", pos},
                              {"DATUM", dc.date()}, {"MSTGROESSE", QString::fromLatin1(m.sizeFrom[0] >= 'A' ? "M" : "38")},
                              {"BEZEICHNUNG", L(l.what)}, {"VERBRAUCH", l.use}, {"FARBE", l.material == m.fabric ? c : kMaterials[l.material].colour},
                              {"DC", dc}});
                    pos += 10;
                    ++n.billLines;
                }
            }
        }
        // Customer prices: each customer buys a part of the collection; the representative sells.
        for (int k = 0; k < int(custIds.size()); ++k) {
            for (size_t a = 0; a < articles.size(); ++a) {
                // A customer with k % 4 == 0 takes each article with 55 % chance, the others with
                // 30 %.
                if (!rng.chance(k % 4 == 0 ? 55 : 30))
                    continue;
                const Model &m = kModels[articles[a].model];
                // The list price less 0..6 %, the cut rounded down: 4990 cents with 6 % gives 4990
                // - 299 = 4691.
                const qint64 cents = m.cents - (m.cents * rng.range(0, 6)) / 100;
                w.insert("PREISE",
                         {{"ARTIKEL_ID", articles[a].id}, {"KUNDEN_ID", custIds[size_t(k)]},
                          {"VT_ID", employeeIds[size_t(kSales[size_t(k % 2)])]}, {"PREIS", money(cents)}, {"AKTIV", 1},
                          {"GR_VON", L(m.sizeFrom)}, {"GR_BIS", L(m.sizeTo)}, {"ARMM", QString::number(m.form)},
                          {"DC", setUp}});
                pricesOf[size_t(k)].push_back({a, cents});
                ++n.prices;
            }
            if (pricesOf[size_t(k)].empty()) { // every customer buys something
                // Takes article k modulo the article count at list price, without representative
                // or sizes, so the complaint planning below always finds a bought article.
                const size_t a = size_t(k) % articles.size();
                const qint64 cents = kModels[articles[a].model].cents;
                w.insert("PREISE", {{"ARTIKEL_ID", articles[a].id}, {"KUNDEN_ID", custIds[size_t(k)]},
                                    {"PREIS", money(cents)}, {"AKTIV", 1}, {"DC", setUp}});
                pricesOf[size_t(k)].push_back({a, cents});
                ++n.prices;
            }
        }

        step(30, "Fehlerarten");
        // ---- defect kinds: those of a new database and three the trade needs besides
        struct Kind { qint64 id; QString name; int factor; };
        std::map<int, Kind> kinds;
        {
            // Reads the active kinds a new database brings, keyed by their ID, which must equal
            // the codes kWeaving to kHole for the check below to pass.
            db::Query q(&database, &tr);
            q.setSql(QStringLiteral("select ID, BEZEICHNUNG, coalesce(KOSTENFAKTOR, 0) from APP$FEARTEN where AKTIV = 1"));
            for (q.open(); !q.eof(); q.next())
                kinds[q.value(0).toInt()] = {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt()};
        }
        // The added kinds sort after all existing ones.
        int sort = w.value(QStringLiteral("select coalesce(max(SORTIERUNG), 0) from APP$FEARTEN")).toInt();
        for (const ExtraKind &k : kExtraKinds) {
            // IDs rise with the list order, as the defect dialog's two kind columns expect.
            const qint64 id = w.value(QStringLiteral("select gen_id(GEN_APP$FEARTEN_ID, 1) from RDB$DATABASE")).toLongLong();
            // The ID is drawn from the generator and sent explicitly, also as NUMMER; the kind is
            // then stored under the sample key (101 and up), so later lookups use that key and
            // never the ID.
            w.insert("APP$FEARTEN", {{"ID", id}, {"NUMMER", id}, {"BEZEICHNUNG", L(k.name)}, {"KOSTENFAKTOR", k.factor},
                                     {"SORTIERUNG", ++sort}, {"GRUPPE", 0}, {"AKTIV", 1}});
            kinds[k.key] = {id, L(k.name), k.factor};
        }
        // Each of the six base kinds must be present; a missing one raises DbError, which rolls
        // the whole sample back.
        for (int key : {kWeaving, kColour, kStains, kSeam, kSize, kHole})
            if (!kinds.count(key))
                throw db::DbError(db::DbError::Kind::General,
                                  QStringLiteral("Die Fehlerart %1 einer neuen Datenbank fehlt.").arg(key));

        // ---- the defects, planned first and numbered in the order they were found
        step(35, "Fehler");
        // A negative count gives no defects at all.
        std::vector<Defect> defects(size_t(std::max(0, o.defects)));
        // Weights for the types 1 to 3 as drawn by weighted() + 1: 30 % raw material and 35 % each
        // for finished goods and complaints.
        const std::vector<int> typeWeights = {30, 35, 35};
        // A key without texts falls back to the first entry.
        auto kindTexts = [](int key) -> const KindText & {
            for (const KindText &t : kKindTexts)
                if (t.kind == key)
                    return t;
            return kKindTexts[0];
        };
        // Favourite customers weigh 4, the others 1.
        auto favouredCustomer = [&]() {
            std::vector<int> weights;
            for (const Firm &f : kCustomers)
                weights.push_back(f.favourite ? 4 : 1);
            return rng.weighted(weights);
        };
        for (size_t i = 0; i < defects.size(); ++i) {
            Defect &d = defects[i];
            // The three types in turn at first, so that each is there however few defects are asked.
            d.type = i < 3 ? int(i) + 1 : rng.weighted(typeWeights) + 1;
            // Found on a working day 1 to 362 days back, between 07:00 and 16:30, and recorded 5
            // to 150 minutes later.
            const QDate day = workingDay(today.addDays(-rng.range(1, 362)));
            d.found = at(day, rng.range(7 * 60, 16 * 60 + 30));
            d.recorded = d.found.addSecs(60 * rng.range(5, 150));
            if (d.recorded.date() != day)
                d.recorded = at(day, 17 * 60 + 45);
            // pick() on kInspectors, so employees listed twice there record twice as often.
            d.inspector = rng.pick(kInspectors);
            std::vector<std::pair<int, int>> kindWeights; // key, weight
            if (d.type == kRawMaterial) {
                std::vector<int> fabrics;
                // Fabric and yarn rows are always candidates, each trim with 25 % chance.
                for (int m = 0; m < int(std::size(kMaterials)); ++m)
                    if (kMaterials[m].group <= 1 || rng.chance(25))
                        fabrics.push_back(m);
                d.material = rng.pick(fabrics);
                d.materialSupplier = kMaterials[d.material].supplier;
                d.chargeMaterial = rng.chance(85);
                const bool yarn = kMaterials[d.material].group == 1;
                // Yarn lots count 40..400 in steps of 10 and fabric 200..1500 in steps of 25; 2 to
                // 12 % are defective, at least 1: 400 at 5 % gives 20.
                d.of = yarn ? rng.range(4, 40) * 10 : rng.range(8, 60) * 25;
                d.pieces = std::max(1, d.of * rng.range(2, 12) / 100);
                d.priceCents = kMaterials[d.material].cents;
                // Yarn cannot have weaving faults, so its weight is 0; trims (group above 1)
                // switch to their own kinds.
                kindWeights = {{kWeaving, yarn ? 0 : 30}, {kColour, 25}, {kStains, 15}, {kHole, 10}, {kPilling, 12}, {kSize, 8}};
                if (kMaterials[d.material].group > 1)
                    kindWeights = {{kTrims, 50}, {kColour, 25}, {kSize, 15}, {kLabel, 10}};
                // Which maker was to process it: for half of them known.
                for (int mi = 0; mi < int(std::size(kModels)); ++mi)
                    if (kModels[mi].fabric == d.material && rng.chance(50))
                        d.maker = kModels[mi].maker;
            } else {
                // Any article for finished goods; a complaint replaces it with one the chosen
                // customer has a price for, at that price.
                size_t article = size_t(rng.below(int(articles.size())));
                if (d.type == kComplaint) {
                    d.customer = favouredCustomer();
                    const auto &bought = pricesOf[size_t(d.customer)];
                    const auto &pick = bought[size_t(rng.below(int(bought.size())))];
                    article = pick.first;
                    d.priceCents = pick.second;
                    // A known contact is named in 85 % of complaints when the customer has any.
                    if (!contactsOf[size_t(d.customer)].empty() && rng.chance(85))
                        d.contact = rng.below(int(contactsOf[size_t(d.customer)].size()));
                    // Complaints cover 10..120 pieces with 3 to 25 % defective, at least 1.
                    d.of = rng.range(1, 12) * 10;
                    d.pieces = std::max(1, d.of * rng.range(3, 25) / 100);
                    d.chargeMaker = rng.chance(60);
                    kindWeights = {{kSeam, 20}, {kColour, 15}, {kPilling, 14}, {kTrims, 14}, {kSize, 12}, {kHole, 10}, {kStains, 10}, {kLabel, 5}};
                } else {
                    // Finished goods: 200..1200 pieces with 1 to 8 % defective, each valued at 40
                    // to 48 % of the list price.
                    d.of = rng.range(4, 24) * 50;
                    d.pieces = std::max(1, d.of * rng.range(1, 8) / 100);
                    d.priceCents = kModels[articles[article].model].cents * rng.range(40, 48) / 100;
                    d.chargeMaker = rng.chance(85);
                    // pa is the last two digits of the year times 10000 plus 100..9800; it is
                    // drawn again with the found year when that differs from the current one: a
                    // year ending in 07 gives 70100..79800.
                    d.pa = (today.year() % 100) * 10000 + rng.range(100, 9800);
                    if (d.found.date().year() != today.year())
                        d.pa = (d.found.date().year() % 100) * 10000 + rng.range(100, 9800);
                    // Sometimes the order was already meant for a customer.
                    if (rng.chance(30))
                        d.customer = favouredCustomer();
                    kindWeights = {{kSeam, 30}, {kSize, 20}, {kStains, 10}, {kColour, 10}, {kTrims, 15}, {kLabel, 10}, {kHole, 5}};
                }
                d.model = articles[article].model;
                d.colour = articles[article].colour;
                // Article defects always name the model's maker, so companyOf gives a company for
                // them.
                d.maker = kModels[d.model].maker;
                // The fabric is named in half the finished-goods defects and a quarter of the
                // complaints.
                if (rng.chance(d.type == kFinishedGoods ? 50 : 25)) {
                    d.material = kModels[d.model].fabric;
                    d.materialSupplier = kMaterials[d.material].supplier;
                }
                // Remember the article itself through its index in the list.
                d.colour = int(article) * 1000 + d.colour;
            }
            // Kinds: one, sometimes two.
            std::vector<int> weights;
            for (const auto &k : kindWeights)
                weights.push_back(k.second);
            // The first kind by weight; a second one with 28 % chance, dropped when it repeats the
            // first, so a defect has one or two different kinds.
            d.kinds.push_back(kindWeights[size_t(rng.weighted(weights))].first);
            if (rng.chance(28)) {
                const int second = kindWeights[size_t(rng.weighted(weights))].first;
                if (second != d.kinds.front())
                    d.kinds.push_back(second);
            }
            const KindText &t = kindTexts(d.kinds.front());
            // Raw material takes the material texts of its first kind, the other types the garment
            // texts.
            const auto &texts = d.type == kRawMaterial ? t.material : t.garment;
            d.description = L(texts[size_t(rng.below(int(texts.size())))]);
            // Older defects are mostly settled.
            const int age = int(d.found.date().daysTo(today));
            // Close chance by age in days: under 14 gives 5 %, under 45 gives 35 %, under 120
            // gives 70 %, otherwise 92 %.
            const int closeChance = age < 14 ? 5 : age < 45 ? 35 : age < 120 ? 70 : 92;
            d.closed = rng.chance(closeChance);
            if (d.closed) {
                // Closed 3 to max(4, min(age - 1, 60)) days after finding, but never later than
                // yesterday: age 100 draws 3..60 days, age 2 draws 3..4 and is then held to
                // yesterday.
                d.closedOn = std::min(today.addDays(-1), d.found.date().addDays(rng.range(3, std::max(4, std::min(age - 1, 60)))));
                // Raw material: 85 % the material supplier, else own. Finished goods: 70 % the
                // maker, else own (66 %) or material supplier. Complaints: maker, customer, own,
                // other at 60/15/15/10.
                if (d.type == kRawMaterial)
                    d.cause = rng.chance(85) ? kCauseMaterialSupplier : kCauseOwn;
                else if (d.type == kFinishedGoods)
                    d.cause = rng.weighted({70, 20, 10}) == 0 ? kCauseArticleSupplier : (rng.chance(66) ? kCauseOwn : kCauseMaterialSupplier);
                else
                    d.cause = std::vector<int>{kCauseArticleSupplier, kCauseCustomer, kCauseOwn, kCauseOther}[size_t(rng.weighted({60, 15, 15, 10}))];
            }
        }
        // A stable sort by found time, so the IDs given next follow the finding order and defects
        // with equal times keep their planned order.
        std::stable_sort(defects.begin(), defects.end(), [](const Defect &a, const Defect &b) { return a.found < b.found; });

        const auto companyOf = [&](const Defect &d) -> QVariant {
            // The maker index maps to an article supplier's ID; raw material without a known maker
            // gives NULL.
            return d.maker >= 0 ? QVariant(artIds[size_t(d.maker)]) : QVariant();
        };
        // IDs start at firstDefectNumber, at least 1, and run without gaps in finding order.
        const int first = std::max(1, o.firstDefectNumber);
        for (size_t i = 0; i < defects.size(); ++i) {
            Defect &d = defects[i];
            d.id = first + qint64(i);
            // The article index comes back from the packed colour: 7030 / 1000 gives article 7.
            const size_t article = d.type == kRawMaterial ? size_t(-1) : size_t(d.colour / 1000);
            QVariant materialSupplier = d.materialSupplier >= 0 ? QVariant(matIds[size_t(d.materialSupplier)]) : QVariant();
            QVariant customer = d.customer >= 0 ? QVariant(custIds[size_t(d.customer)]) : QVariant();
            QVariant contact = d.contact >= 0 ? QVariant(contactsOf[size_t(d.customer)][size_t(d.contact)]) : QVariant();
            // Cost rows: one per kind, the pieces shared out.
            struct Cost { int key; int pieces; qint64 cents; int type; };
            std::vector<Cost> costs;
            int left = d.pieces;
            for (size_t k = 0; k < d.kinds.size(); ++k) {
                const int key = d.kinds[k];
                // Pieces are shared over the kinds: each but the last takes two thirds of what is
                // left, at least 1, and the last takes the rest; 10 pieces give 6 and 4, 1 piece
                // gives 1 and 0.
                const int pieces = k + 1 == d.kinds.size() ? left : std::max(1, left * 2 / 3);
                left -= pieces;
                int type = kCostShare;
                // By default a cost share of price * factor / 100: 4990 cents with factor 35 give
                // 1746.
                qint64 cents = d.priceCents * kinds[key].factor / 100;
                // Complaints turn into a full-price credit at 55 %; other article defects into
                // rework at 40 %, capped at the piece price; raw material into sorting out at 25
                // %, also capped.
                if (d.type == kComplaint && rng.chance(55)) {
                    type = kCredit;
                    cents = d.priceCents;
                } else if (d.type != kRawMaterial && rng.chance(40)) {
                    type = kRework;
                    cents = std::min<qint64>(d.priceCents, rng.range(15, 95) * 10);
                } else if (d.type == kRawMaterial && rng.chance(25)) {
                    type = kSortOut;
                    cents = std::min<qint64>(d.priceCents, rng.range(4, 20) * 10);
                }
                costs.push_back({key, pieces, cents, type});
                d.costCents += cents * pieces;
            }
            // BERECHNET is filled only for closed defects that charge someone; open ones leave it
            // NULL.
            const bool charged = d.closed && (d.chargeMaker || d.chargeMaterial || d.chargeCustomer);
            QString remark;
            if (d.type == kComplaint)
                remark = QStringLiteral("Reklamation von %1: %2 Teile zurückgeschickt.")
                             .arg(L(kCustomers[d.customer].shortName)).arg(d.pieces);
            else if (d.type == kRawMaterial && d.materialSupplier >= 0)
                remark = QStringLiteral("Beim Wareneingang festgestellt, Partie gesperrt.");
            // When the cause points at a known supplier, a line about passing the costs on or
            // receiving a credit is appended, separated by CRLF from any earlier text.
            if (d.closed && d.cause == kCauseArticleSupplier && d.maker >= 0)
                remark += (remark.isEmpty() ? QString() : QStringLiteral("\r\n")) +
                          QStringLiteral("Kosten an %1 weiterberechnet.").arg(L(kArticleSuppliers[d.maker].shortName));
            else if (d.closed && d.cause == kCauseMaterialSupplier && d.materialSupplier >= 0)
                remark += (remark.isEmpty() ? QString() : QStringLiteral("\r\n")) +
                          QStringLiteral("Gutschrift von %1 erhalten.").arg(L(kMaterialSuppliers[d.materialSupplier].shortName));
            // The ID is sent explicitly; DATEIEN starts at 0 and is updated once documents exist;
            // DM is 15:00 on the closing day for closed defects, otherwise the recording time.
            w.insert("FEHLER",
                     {{"ID", d.id}, {"FEHLERTYP", d.type}, {"FIRMEN_ID", companyOf(d)}, {"CK_FIRMEN", d.chargeMaker ? 1 : 0},
                      {"KUNDEN_ID", customer}, {"CK_KUNDEN", d.chargeCustomer ? 1 : 0}, {"KUNDENPERS_ID", contact},
                      {"MAT_LIEFERANT_ID", materialSupplier}, {"CK_MATLIEFERANT", d.chargeMaterial ? 1 : 0},
                      {"ARTIKEL_ID", article == size_t(-1) ? QVariant() : QVariant(articles[article].id)},
                      {"MATERIAL_ID", d.material >= 0 ? QVariant(materialIds[size_t(d.material)]) : QVariant()},
                      {"ARTIKELANZAHL", d.of}, {"FEHLERANZAHL", d.pieces}, {"KOSTENARTIKEL", money(d.priceCents)},
                      {"BERECHNET", charged ? money(d.costCents) : QVariant()},
                      {"URSACHE", d.closed ? QVariant(d.cause) : QVariant()},
                      {"PANUMMER", d.pa > 0 ? QVariant(d.pa) : QVariant()}, {"DATUM", d.recorded}, {"FEHLERDATUM", d.found},
                      {"MITARBEITER_ID", employeeIds[size_t(d.inspector)]}, {"BESCHREIBUNG", d.description},
                      {"BEMERKUNG", remark.isEmpty() ? QVariant() : QVariant(remark)},
                      {"ERLEDIGT", d.closed ? kClosed : kOpen},
                      {"ERLEDIGT_DATUM", d.closed ? QVariant(d.closedOn) : QVariant()}, {"DATEIEN", 0},
                      {"DM", d.closed ? at(d.closedOn, 15 * 60) : d.recorded}});
            ++n.defects;
            ++n.defectsByType[d.type];
            for (int key : d.kinds) {
                // One FE_ART row per kind, linked through the kind's database ID from kinds.
                w.insert("FE_ART", {{"FEHLER_ID", d.id}, {"FEHLART_ID", kinds[key].id}, {"DC", d.recorded}});
                ++n.kinds;
            }
            for (const Cost &c : costs) {
                // The cost text is the kind name cut to 40 characters.
                w.insert("FKOSTEN", {{"FEHLER_ID", d.id}, {"BEZEICHNUNG", kinds[c.key].name.left(40)}, {"ANZAHL", c.pieces},
                                     {"KOSTEN", money(c.cents)}, {"TYP", c.type}, {"FART_ID", kinds[c.key].id}});
                ++n.costs;
            }

            // Notes: the steps of following the defect up.
            const QString who = d.type == kComplaint ? L(kCustomers[d.customer].shortName)
                              : d.type == kRawMaterial ? L(kMaterialSuppliers[d.materialSupplier].shortName)
                              : L(kArticleSuppliers[d.maker].shortName);
            // The notes' company follows the type: the customer for complaints, the material
            // supplier for raw material and the maker for finished goods.
            const QVariant firm = d.type == kComplaint ? customer : d.type == kRawMaterial ? materialSupplier : companyOf(d);
            // A salutation and surname, looked up through contactIndexOf; empty when no contact
            // was chosen, which picks the shorter complaint note.
            const QString contactName = d.contact >= 0
                ? QStringLiteral("%1 %2").arg(L(kContacts[contactIndexOf[size_t(d.customer)][size_t(d.contact)]].salutation),
                                              L(kContacts[contactIndexOf[size_t(d.customer)][size_t(d.contact)]].last))
                : QString();
            struct Note { QString subject, text; int flags; int days; bool due; };
            std::vector<Note> notes;
            // The first note of each defect has days 0 and is the only one that may get a
            // follow-up date.
            if (d.type == kComplaint)
                notes.push_back({QStringLiteral("Reklamation aufgenommen"),
                                 contactName.isEmpty()
                                     ? QStringLiteral("%1 meldet %2 fehlerhafte Teile. Rücksendung vereinbart.").arg(who).arg(d.pieces)
                                     : QStringLiteral("%1 (%2) meldet %3 fehlerhafte Teile.\r\nRücksendung per Spedition vereinbart, "
                                                      "Abholung veranlasst.").arg(contactName, who).arg(d.pieces),
                                 rng.chance(20) ? 1 << kFlagUrgent : 0, 0, true});
            else if (d.type == kRawMaterial)
                notes.push_back({QStringLiteral("Partie gesperrt"),
                                 QStringLiteral("Restbestand im Lager gesperrt und gekennzeichnet.\r\n"
                                                "Fotos und Stoffabschnitt an %1 geschickt, Stellungnahme angefordert.").arg(who),
                                 rng.chance(25) ? 1 << kFlagUrgent : 0, 0, true});
            else
                notes.push_back({QStringLiteral("Lieferant informiert"),
                                 QStringLiteral("Fehler bei der Eingangsprüfung festgestellt (PA %1).\r\n"
                                                "Fotos per E-Mail an %2, Bitte um Stellungnahme bis Ende der Woche.").arg(d.pa).arg(who),
                                 0, 0, true});
            // Days from finding to closing, or to yesterday for open defects.
            const int life = d.closed ? int(d.found.date().daysTo(d.closedOn)) : int(d.found.date().daysTo(today)) - 1;
            // A middle note at half the life, with 75 % chance, when the defect lived at least 4
            // days. For goods it reports min(of, 20) checked and that share of pieces confirmed,
            // at least 1: of 200 with 10 pieces gives 20 checked and 1 confirmed; costs above
            // 50000 cents set the management flag.
            if (life >= 4 && rng.chance(75)) {
                if (d.type == kRawMaterial)
                    notes.push_back({QStringLiteral("Stellungnahme %1").arg(who),
                                     rng.chance(70) ? QStringLiteral("%1 erkennt den Fehler an und liefert Ersatz.").arg(who)
                                                    : QStringLiteral("%1 bietet Preisnachlass an, Ware wird verarbeitet "
                                                                     "und fehlerhafte Stellen werden ausgeschnitten.").arg(who),
                                     0, life / 2, false});
                else
                    notes.push_back({QStringLiteral("Prüfung im Werk"),
                                     QStringLiteral("Stichprobe von %1 Teilen geprüft, Fehler bei %2 Teilen bestätigt.")
                                         .arg(std::min(d.of, 20)).arg(std::max(1, std::min(d.of, 20) * d.pieces / std::max(1, d.of))),
                                     d.costCents > 50000 ? 1 << kFlagManagement : 0, life / 2, false});
            }
            // Closing note on the closing day: rework for own causes, otherwise a credit with
            // costCents shown as an amount with two decimals in German format; goods sent back to
            // the maker get that flag.
            if (d.closed)
                notes.push_back({d.cause == kCauseOwn ? QStringLiteral("Nacharbeit erledigt") : QStringLiteral("Vorgang abgeschlossen"),
                                 d.cause == kCauseOwn
                                     ? QStringLiteral("Nacharbeit in der Näherei abgeschlossen, Ware wieder freigegeben.")
                                     : QStringLiteral("Gutschrift über %1 EUR verbucht. Vorgang abgeschlossen.")
                                           .arg(QLocale(QLocale::German, QLocale::Germany).toString(double(d.costCents) / 100, 'f', 2)),
                                 d.type != kRawMaterial && d.cause == kCauseArticleSupplier ? 1 << kFlagBackToMaker : 0, life, false});
            for (const Note &note : notes) {
                // Later notes fall on found + days between 08:00 and 16:30; the first note follows
                // the recording by 10 to 90 minutes instead.
                QDateTime dc = at(d.found.date().addDays(note.days), rng.range(8 * 60, 16 * 60 + 30));
                if (note.days == 0)
                    dc = d.recorded.addSecs(60 * rng.range(10, 90));
                // Notes on or after today are left out, so none lies in the future.
                if (dc.date() >= today)
                    continue;
                // Open defects wait for an answer: the first note has a follow-up date.
                const QVariant due = note.due && !d.closed ? QVariant(at(dc.date().addDays(rng.range(5, 14)), 0)) : QVariant();
                w.insert("FENOTIZ", {{"FEHLER_ID", d.id}, {"FIRMEN_ID", firm}, {"STATUS", 0},
                                     {"PERSONALID", employeeIds[size_t(rng.pick(kFollowers))]}, {"TERMIN", due},
                                     {"BETREFF", note.subject.left(60)}, {"TEXT", note.text}, {"FLAG", note.flags},
                                     {"ANGELEGT_VON", QStringLiteral("benutzer")}, {"DC", dc}, {"DM", dc}});
                ++n.notes;
            }
            // Every tenth defect moves progress from 35 towards 85: with 200 defects the hundredth
            // reports 35 + 50 * 100 / 200 = 60.
            if (i % 10 == 9)
                step(35 + int(50 * (i + 1) / defects.size()), "Fehler");
        }
        // The new-defect dialog draws the next number after the last one here.
        if (!defects.empty()) {
            const qint64 last = defects.back().id;
            // gen_id with step 0 only reads the generator; it is then raised by the gap, e.g. a
            // value of 40 against a last ID of 50 adds 10, and left alone when already at or above
            // it.
            const qint64 now = w.value(QStringLiteral("select gen_id(GEN_FEHLER_ID, 0) from RDB$DATABASE")).toLongLong();
            if (now < last)
                w.value(QStringLiteral("select gen_id(GEN_FEHLER_ID, %1) from RDB$DATABASE").arg(last - now));
        }

        // ---- documents: photos and an inspection report for a few defects
        step(85, "Dokumente");
        std::vector<size_t> withFiles;
        // Every article defect is a candidate, raw material with 50 % chance.
        for (size_t i = 0; i < defects.size(); ++i)
            if (defects[i].type != kRawMaterial || rng.chance(50))
                withFiles.push_back(i);
        // Fisher–Yates: position k swaps with a random one from k to the end, drawn from the same
        // seeded generator.
        for (size_t k = 0; k + 1 < withFiles.size(); ++k) // a deterministic shuffle
            std::swap(withFiles[k], withFiles[k + size_t(rng.below(int(withFiles.size() - k)))]);
        // Keeps at most documentDefects of them and sorts them back, so folders are written in ID
        // order.
        withFiles.resize(std::min(withFiles.size(), size_t(std::max(0, o.documentDefects))));
        std::sort(withFiles.begin(), withFiles.end());
        for (size_t idx : withFiles) {
            const Defect &d = defects[idx];
            const QString folder = documentRoot + QString::number(d.id) + QLatin1Char('/');
            const QDir dir(folder);
            // Any entry at all, including hidden files and subfolders, counts as occupied; an
            // existing empty folder is used and not recorded for removal.
            if (dir.exists() && !dir.isEmpty(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot))
                continue; // another tenant's defect of this number: its folder stays as it is
            if (!dir.exists()) {
                // Remember every folder made, the outermost first, to remove them again after a failure.
                QStringList made;
                // Walks up from the defect folder while the path does not exist, prepending each,
                // and stops at the root, whose parent is itself.
                for (QString up = QDir::cleanPath(folder); !up.isEmpty() && !QFileInfo::exists(up);) {
                    made.prepend(up);
                    const QString parent = QFileInfo(up).path();
                    if (parent == up)
                        break;
                    up = parent;
                }
                if (!QDir().mkpath(folder))
                    throw db::DbError(db::DbError::Kind::General,
                                      QStringLiteral("Das Verzeichnis %1 konnte nicht angelegt werden.").arg(QDir::toNativeSeparators(folder)));
                folders << made;
            }
            // Raw material photos stay grey; garments take the rgb of the colour number kept in
            // the packed colour.
            QRgb rgb = 0x8a8a8a;
            QString subject;
            if (d.type == kRawMaterial) {
                subject = L(kMaterials[d.material].name1);
            } else {
                const int colour = d.colour % 1000;
                for (const Colour &c : kColours)
                    if (c.number == colour)
                        rgb = c.rgb;
                subject = L(kModels[d.model].name);
            }
            QStringList names;
            // One or two photos per defect; the seed id * 7 + photo number varies weave and spot
            // between photos and defects.
            const int photos = 1 + rng.below(2);
            for (int ph = 1; ph <= photos; ++ph) {
                const QString name = QStringLiteral("Foto %1.jpg").arg(ph);
                const QString path = folder + name;
                // The path is listed before writing, so even a partly written file is deleted
                // after a failure.
                files << path;
                if (!writePhoto(path, rgb, int(d.id) * 7 + ph,
                                QStringLiteral("Fehler %1 - %2 - Foto %3").arg(d.id).arg(subject).arg(ph)))
                    throw db::DbError(db::DbError::Kind::General,
                                      QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(QDir::toNativeSeparators(path)));
                names << name;
            }
            // A PDF inspection report for 60 % of the defects with documents, its date in German
            // format.
            if (rng.chance(60)) {
                const QString name = QStringLiteral("Prüfbericht %1.pdf").arg(d.id);
                const QString path = folder + name;
                files << path;
                const QLocale de(QLocale::German, QLocale::Germany);
                const QStringList lines = {
                    QStringLiteral("Prüfbericht zu Fehler %1").arg(d.id),
                    L(kOwn.name1) + QStringLiteral(", Qualitätssicherung"),
                    QString(),
                    QStringLiteral("Geprüft am: %1").arg(de.toString(d.found.date(), QStringLiteral("dd.MM.yyyy"))),
                    QStringLiteral("Prüfer: %1 %2").arg(L(kEmployees[d.inspector].first), L(kEmployees[d.inspector].last)),
                    QStringLiteral("Gegenstand: %1").arg(subject),
                    QStringLiteral("Befund: %1").arg(d.description),
                    QStringLiteral("Fehlerhafte Teile: %1 von %2").arg(d.pieces).arg(d.of),
                    QString(),
                    QStringLiteral("Ergebnis: Ware entspricht nicht der vereinbarten Qualität."),
                };
                if (!writeReport(path, lines))
                    throw db::DbError(db::DbError::Kind::General,
                                      QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(QDir::toNativeSeparators(path)));
                names << name;
            }
            for (const QString &name : names) {
                QFile f(folder + name);
                if (f.open(QIODevice::ReadWrite)) {
                    // Files get the recording time plus an hour; a file that cannot be opened
                    // keeps its own time but is still listed.
                    f.setFileTime(d.recorded.addSecs(3600), QFileDevice::FileModificationTime);
                    f.close();
                }
                w.insert("DATEIEN", {{"FEHLER_ID", d.id}, {"DATEINAME", name}});
                ++n.files;
            }
            // The defect's file count is set to the number of DATEIEN rows just written.
            w.exec(QStringLiteral("update FEHLER set DATEIEN = :N where ID = :ID"),
                   {{QStringLiteral("N"), int(names.size())}, {QStringLiteral("ID"), d.id}});
        }
        step(98, "Speichern");
        // Only this commit makes the sample visible; every earlier failure ends in the catch
        // below.
        tr.commit();
    } catch (...) {
        // A rollback can throw itself; that is swallowed, so the original exception is the one
        // rethrown.
        try {
            if (tr.isActive())
                tr.rollback();
        } catch (...) {
        }
        // Files first, then the recorded folders innermost first, since a folder can only be
        // removed once it is empty.
        for (const QString &f : files)
            QFile::remove(f);
        for (auto it = folders.crbegin(); it != folders.crend(); ++it)
            QDir().rmdir(*it);
        throw;
    }
    if (progress)
        progress(100, QStringLiteral("Fertig")); // committed: too late to cancel
    return n;
}

DemoTenantResult CreateDemoTenant(const host::AppOptions &base, const QString &schemaFolder, const DemoOptions &options,
                                  const DemoProgress &progress)
{
    DemoTenantResult r;
    // A copy of the options with the demo tenant name and the database cleared; tenantPath() of
    // this copy is where the sample goes.
    host::AppOptions o = base;
    o.tenant = DemoTenantName();
    o.database.clear();
    r.tenantPath = o.tenantPath();
    // An existing path is never touched: the status is Exists and nothing is written.
    if (QFileInfo::exists(r.tenantPath)) {
        r.status = DemoTenantResult::Exists;
        r.message = QStringLiteral("Der Mandant \u201E%1\u201C ist bereits vorhanden (%2). Beispieldaten werden nur in "
                                   "einen neuen Mandanten geschrieben; der vorhandene bleibt unverändert.")
                        .arg(o.tenant, QDir::toNativeSeparators(r.tenantPath));
        return r;
    }
    db::Database database;
    // Closes the database, ignoring errors there, before deleting the tenant folder and everything
    // in it.
    auto removeTenant = [&]() {
        if (database.isOpen()) {
            try {
                database.close();
            } catch (...) {
            }
        }
        QDir(r.tenantPath).removeRecursively();
    };
    try {
        // A cancel before the database is opened ends the same way as one during filling.
        if (progress && !progress(0, QStringLiteral("Datenbank")))
            throw DemoCancelled();
        host::openTenantDatabase(o, database, schemaFolder);
        // Documents go under the root derived from the home folder and the tenant path;
        // FillDemoData removes its own files and folders when it fails.
        r.counts = FillDemoData(database, DefectDocumentRoot(o.home, r.tenantPath), options, progress);
        database.close();
        r.status = DemoTenantResult::Created;
        r.message = QStringLiteral("Der Mandant \u201E%1\u201C wurde mit Beispieldaten angelegt: %2 Fehler, %3 Firmen, "
                                   "%4 Personen, %5 Artikel und %6 Materialien.")
                        .arg(o.tenant).arg(r.counts.defects).arg(r.counts.companies)
                        .arg(r.counts.employees + r.counts.contacts).arg(r.counts.articles).arg(r.counts.materials);
    } catch (const DemoCancelled &) {
        removeTenant();
        r.status = DemoTenantResult::Cancelled;
        r.message = QStringLiteral("Das Anlegen der Beispieldaten wurde abgebrochen; der Mandant \u201E%1\u201C wurde nicht angelegt.")
                        .arg(o.tenant);
    } catch (const db::DbError &e) {
        removeTenant();
        r.status = DemoTenantResult::Failed;
        r.message = QStringLiteral("Die Beispieldaten konnten nicht angelegt werden: %1").arg(e.userMessage());
        // The engine's text follows on its own line when the error carries one.
        if (!e.engineText().isEmpty())
            r.message += QStringLiteral("\n") + e.engineText();
    } catch (const std::exception &e) {
        removeTenant();
        r.status = DemoTenantResult::Failed;
        r.message = QStringLiteral("Die Beispieldaten konnten nicht angelegt werden: %1").arg(QString::fromLocal8Bit(e.what()));
    }
    return r;
}

int runDemoCommand(int &argc, char **argv, const host::AppOptions &opts, const QString &executableDir)
{
    auto print = [](FILE *f, const QString &s) {
        std::fprintf(f, "%s\n", s.toUtf8().constData());
        std::fflush(f);
    };
    // --demo always writes into the demo tenant of the data folder, so an explicit database is
    // refused with exit code 2.
    if (!opts.database.isEmpty()) {
        print(stderr, QStringLiteral("--demo legt den Mandanten \u201E%1\u201C im Datenverzeichnis an und passt nicht zu --database.")
                          .arg(DemoTenantName()));
        return 2;
    }
    // The photos and the report need fonts, so a GUI application without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Constructed only after the platform is chosen, since the application reads it when it
    // starts.
    QGuiApplication app(argc, argv);
    const DemoTenantResult r = CreateDemoTenant(opts, host::schemaDir(executableDir));
    // The message goes to stdout on success and to stderr otherwise; the exit code is 0 only for
    // Created and 1 for any other status.
    print(r.status == DemoTenantResult::Created ? stdout : stderr, r.message);
    return r.status == DemoTenantResult::Created ? 0 : 1;
}

} // namespace hostapp
