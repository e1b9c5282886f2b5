// The conditions compared by observer against R 4.2's stats package (t.test, wilcox.test,
// p.adjust), the figures printed by
//   Rscript tests/study/comparisons_reference.R
// and pasted below; and the choices R leaves to the caller: which observers are paired, the
// rows without a test and why, the pairs of many conditions.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "study/Comparisons.h"
#include "study/StudyAnalysis.h"
#include "study/StudyText.h"

namespace {

using namespace Study;

// R's figures are doubles from its own order of operations and its own distribution functions:
// agreement to 1e-10 of each figure.
constexpr long double kRelative = 1e-10L;
// R's NA: the figure is undefined.
constexpr long double kNull = std::numeric_limits<long double>::quiet_NaN();

// The figures of a row in the order the reference script prints them.
struct TExpected {
    // The tables below fill these by position, and all ten have the same type, so a changed order
    // would still compile and compare the wrong figures. An undefined figure is written kNull.
    long double Difference, StdError, DF, T, PValue, Low95, High95, EffectSize, Wilcoxon, WilcoxonPValue;
};

// Checks one figure against R's. NaN is not equal to itself, so an undefined figure is found with
// isnan and must be an empty optional, not a NaN held in one. Otherwise the tolerance is relative:
// an expected 0.125 allows 1.25e-11. An expected 0, such as the standard error of constant
// differences, allows nothing and must be met exactly.
void ExpectFigure(const TOptional& actual, long double expected, const std::string& what) {
    if (std::isnan(expected)) {
        EXPECT_FALSE(actual.has_value()) << what << " is " << static_cast<double>(actual.value_or(0.0L));
        return;
    }
    // Leaves this function before the empty optional is read; the caller goes on to its next
    // figure, so one missing figure does not hide the others.
    ASSERT_TRUE(actual.has_value()) << what;
    EXPECT_NEAR(static_cast<double>(*actual), static_cast<double>(expected),
                static_cast<double>(kRelative * std::fabs(expected)))
        << what;
}

// Holm's p is not among these ten, because it depends on the other rows of the same exponent and
// not on the two samples alone; the tests check it separately.
void ExpectFigures(const TComparison& row, const TExpected& e, const std::string& what) {
    ExpectFigure(row.Difference, e.Difference, what + ": Difference");
    ExpectFigure(row.StdError, e.StdError, what + ": StdError");
    ExpectFigure(row.DF, e.DF, what + ": DF");
    ExpectFigure(row.T, e.T, what + ": T");
    ExpectFigure(row.PValue, e.PValue, what + ": PValue");
    ExpectFigure(row.Low95, e.Low95, what + ": Low95");
    ExpectFigure(row.High95, e.High95, what + ": High95");
    ExpectFigure(row.EffectSize, e.EffectSize, what + ": EffectSize");
    ExpectFigure(row.Wilcoxon, e.Wilcoxon, what + ": Wilcoxon");
    ExpectFigure(row.WilcoxonPValue, e.WilcoxonPValue, what + ": WilcoxonPValue");
}

// Observers named `prefix`1, `prefix`2, ... with these exponents in a condition (Beta1 none).
void AddObservers(std::vector<TObserverExponents>& observers, const std::string& prefix, std::size_t condition,
                  const std::vector<long double>& beta) {
    // Numbers start at 1 for each call, so two calls with the same prefix give the same name to
    // the same position. That is how the caller makes pairs: O3 of the first sample belongs with
    // O3 of the second.
    for (std::size_t i = 0; i < beta.size(); ++i)
        observers.push_back({prefix + std::to_string(i + 1), condition, beta[i], {}});
}

// One pair of samples with R's answer. Design is both an input and an expectation: the test names
// the observers by it and then checks that CompareConditions finds the same design from the names.
struct TwoConditionCase {
    const char* Name;
    TDesign Design;
    // For a paired case the two lists must have equal length, and equal positions are the same
    // observer.
    std::vector<long double> A, B;
    TExpected Expected;
};

// The difference is B - A. In "ties and zeros" the ten differences add to 1.0625, so their mean is
// 0.10625. For V the two zeros are dropped and the other sizes ranked: 0.0625 gets 1, the four of
// 0.125 share 3.5, the two of 0.25 share 6.5 and 0.375 gets 8. The positive ones give 3 × 3.5 + 2
// × 6.5 + 8 = 31.5. The t test keeps the zeros, hence 9 df. Samples of 49 and of 52 or 55 stand on
// either side of R's limit of 50 for exact p-values.
const TwoConditionCase kTwoConditions[] = {
    // paired, exact signed rank: Wilcoxon signed rank exact test
    {"paired, exact signed rank",
     TDesign::Paired,
     {0.57464122772216797L, 0.49444007873535156L, 0.66864967346191406L, 0.60251522064208984L, 0.4328155517578125L,
      0.4516448974609375L, 0.64304065704345703L, 0.60079193115234375L},
     {0.6989288330078125L, 0.55395698547363281L, 0.75169658660888672L, 0.6241912841796875L, 0.51216316223144531L,
      0.59144210815429688L, 0.72197914123535156L, 0.68289470672607422L},
     {0.08358919620513916L, 0.012866440428101426L, 7L, 6.4966838864440764L, 0.00033517721305990097L,
      0.053164899137176674L, 0.11401349327310165L, 2.2969246156649903L, 36L, 0.0078125000000000017L}},
    // paired, ties and zeros: Wilcoxon signed rank test with continuity correction
    {"paired, ties and zeros",
     TDesign::Paired,
     {0.5L, 0.625L, 0.75L, 0.5L, 0.875L, 0.625L, 0.5L, 0.75L, 0.625L, 0.5L},
     {0.625L, 0.625L, 0.625L, 0.75L, 1L, 0.625L, 0.75L, 0.875L, 0.5625L, 0.875L},
     {0.10625L, 0.049344663676362546L, 9L, 2.1532216876958201L, 0.059722735635260718L, -0.0053753843813519426L,
      0.21787538438135193L, 0.68090848403905468L, 31.5L, 0.064977781976069737L}},
    // paired, 55 observers: Wilcoxon signed rank test with continuity correction
    {"paired, 55 observers",
     TDesign::Paired,
     {0.66988086700439453L, 0.59288120269775391L, 0.69800758361816406L, 0.64789962768554688L, 0.59286689758300781L,
      0.47099208831787109L, 0.59913158416748047L, 0.47977256774902344L, 0.68954086303710938L, 0.57142162322998047L,
      0.59864234924316406L, 0.53076553344726562L, 0.71277809143066406L, 0.62168121337890625L, 0.68764305114746094L,
      0.66387367248535156L, 0.58622074127197266L, 0.54988574981689453L, 0.60666847229003906L, 0.83458995819091797L,
      0.39851856231689453L, 0.77825546264648438L, 0.70260334014892578L, 0.50269699096679688L, 0.72547721862792969L,
      0.64503765106201172L, 0.42146205902099609L, 0.68407058715820312L, 0.63789272308349609L, 0.63732433319091797L,
      0.5025177001953125L,  0.42318248748779297L, 0.51368236541748047L, 0.47105121612548828L, 0.49373912811279297L,
      0.68128776550292969L, 0.56026744842529297L, 0.59035015106201172L, 0.73744964599609375L, 0.63519763946533203L,
      0.57210445404052734L, 0.78039836883544922L, 0.63553714752197266L, 0.59582424163818359L, 0.80010890960693359L,
      0.62857818603515625L, 0.59684085845947266L, 0.58258819580078125L, 0.56548213958740234L, 0.51041984558105469L,
      0.48427200317382812L, 0.72571945190429688L, 0.58767223358154297L, 0.7191162109375L,     0.59222698211669922L},
     {0.64697360992431641L, 0.66143798828125L,    0.70635890960693359L, 0.65738105773925781L, 0.61448001861572266L,
      0.48905467987060547L, 0.62076473236083984L, 0.49630069732666016L, 0.72443008422851562L, 0.52238178253173828L,
      0.60377597808837891L, 0.508392333984375L,   0.73526573181152344L, 0.53847503662109375L, 0.78762531280517578L,
      0.71194362640380859L, 0.69886016845703125L, 0.57349777221679688L, 0.59328842163085938L, 0.85329818725585938L,
      0.46901702880859375L, 0.7800750732421875L,  0.66910171508789062L, 0.51725864410400391L, 0.76926994323730469L,
      0.58443737030029297L, 0.51229095458984375L, 0.72870349884033203L, 0.65874385833740234L, 0.70685195922851562L,
      0.50446224212646484L, 0.48311614990234375L, 0.47784328460693359L, 0.42605972290039062L, 0.46764850616455078L,
      0.72712421417236328L, 0.61387252807617188L, 0.58605861663818359L, 0.751953125L,         0.65114402770996094L,
      0.58504772186279297L, 0.83653068542480469L, 0.608734130859375L,   0.60546970367431641L, 0.87601947784423828L,
      0.71758270263671875L, 0.67202091217041016L, 0.64070892333984375L, 0.59045886993408203L, 0.60769176483154297L,
      0.42545032501220703L, 0.72746849060058594L, 0.61369419097900391L, 0.78655624389648438L, 0.59429645538330078L},
     {0.02168457724831321L, 0.0059399393519250446L, 54L, 3.6506395037999111L, 0.00059117551583576071L,
      0.0097757158685454985L, 0.033593438628080917L, 0.49225213027295572L, 1160L, 0.0011006672821272201L}},
    // paired, constant differences: Wilcoxon signed rank test with continuity correction
    {"paired, constant differences",
     TDesign::Paired,
     {0.5L, 0.625L, 0.75L, 0.875L},
     {0.625L, 0.75L, 0.875L, 1L},
     {0.125L, 0L, 3L, kNull, kNull, kNull, kNull, kNull, 10L, 0.071860638225851606L}},
    // independent, exact rank sum: Wilcoxon rank sum exact test
    {"independent, exact rank sum",
     TDesign::Independent,
     {0.81785488128662109L, 0.58239650726318359L, 0.47111034393310547L, 0.62219333648681641L, 0.57457160949707031L},
     {0.44599246978759766L, 0.62183570861816406L, 0.70348834991455078L, 0.60577011108398438L},
     {-0.019353675842285201L, 0.078296146774498171L, 6.9436395560119095L, -0.24718554666586587L, 0.81191394051031751L,
      -0.20479971592754678L, 0.16609236424297638L, -0.16241156663185186L, 10L, 1L}},
    // independent, ties: Wilcoxon rank sum test with continuity correction
    {"independent, ties",
     TDesign::Independent,
     {0.5L, 0.625L, 0.625L, 0.75L, 0.875L, 0.5L},
     {0.75L, 0.625L, 0.875L, 1L, 0.875L},
     {0.17916666666666659L, 0.087301361832320679L, 8.7227754141395835L, 2.0522780275843941L, 0.071342068940224601L,
      -0.019283656953350364L, 0.37761699028668361L, 1.2395826301432702L, 24.5L, 0.092600697820675787L}},
    // independent, 52 and 30 observers: Wilcoxon rank sum test with continuity correction
    {"independent, 52 and 30 observers",
     TDesign::Independent,
     {0.52728652954101562L, 0.59643363952636719L, 0.43073844909667969L, 0.657562255859375L,   0.76111125946044922L,
      0.61318874359130859L, 0.69421958923339844L, 0.75019741058349609L, 0.59554290771484375L, 0.65325641632080078L,
      0.49754047393798828L, 0.69622802734375L,    0.44820785522460938L, 0.56274223327636719L, 0.583984375L,
      0.61842632293701172L, 0.54743289947509766L, 0.6047821044921875L,  0.49260997772216797L, 0.53662586212158203L,
      0.60072708129882812L, 0.69693470001220703L, 0.39706516265869141L, 0.37039566040039062L, 0.57009220123291016L,
      0.428863525390625L,   0.49458599090576172L, 0.69461154937744141L, 0.67334270477294922L, 0.4241485595703125L,
      0.58479595184326172L, 0.49318695068359375L, 0.61720180511474609L, 0.69698905944824219L, 0.70461082458496094L,
      0.48130130767822266L, 0.54920864105224609L, 0.58438301086425781L, 0.46420001983642578L, 0.55737495422363281L,
      0.726776123046875L,   0.44985866546630859L, 0.59059333801269531L, 0.57729816436767578L, 0.40266799926757812L,
      0.58876514434814453L, 0.55706119537353516L, 0.50023937225341797L, 0.54645156860351562L, 0.59352684020996094L,
      0.56028556823730469L, 0.70024394989013672L},
     {0.64898586273193359L, 0.74264144897460938L, 0.65411186218261719L, 0.57912731170654297L, 0.88922405242919922L,
      0.57568645477294922L, 0.63922309875488281L, 0.75989532470703125L, 0.68970298767089844L, 0.64566135406494141L,
      0.65218067169189453L, 0.70656681060791016L, 0.95393943786621094L, 0.65152359008789062L, 0.71688079833984375L,
      0.63475608825683594L, 0.38822555541992188L, 0.64329910278320312L, 0.75302410125732422L, 0.54834365844726562L,
      0.50392341613769531L, 0.56979560852050781L, 0.76099491119384766L, 0.7279052734375L,     0.50861835479736328L,
      0.60868263244628906L, 0.55602741241455078L, 0.66744422912597656L, 0.56537723541259766L, 0.69107437133789062L},
     {0.08239146746121917L, 0.024542303924341698L, 53.905959178553189L, 3.357120330479697L, 0.0014498717977681874L,
      0.03318514466227241L, 0.13159779026016594L, 0.79965037976207232L, 1098L, 0.0022389223531981543L}},
    // independent, constant exponents: Wilcoxon rank sum test with continuity correction
    {"independent, constant exponents",
     TDesign::Independent,
     {0.5L, 0.5L, 0.5L},
     {0.75L, 0.75L, 0.75L, 0.75L},
     {0.25L, 0L, kNull, kNull, kNull, kNull, kNull, kNull, 12L, 0.024744672046398939L}},
    // paired, 49 observers, exact: Wilcoxon signed rank exact test
    {"paired, 49 observers, exact",
     TDesign::Paired,
     {0.565673828125L,      0.53866100311279297L, 0.43130779266357422L, 0.53872108459472656L, 0.607635498046875L,
      0.53472137451171875L, 0.48559093475341797L, 0.81929397583007812L, 0.63975811004638672L, 0.59339237213134766L,
      0.54513740539550781L, 0.59527778625488281L, 0.48690319061279297L, 0.71603679656982422L, 0.76028060913085938L,
      0.64517498016357422L, 0.4713592529296875L,  0.45315456390380859L, 0.72644424438476562L, 0.6266021728515625L,
      0.61502838134765625L, 0.52067279815673828L, 0.70206165313720703L, 0.81089210510253906L, 0.81140708923339844L,
      0.86106109619140625L, 0.57699775695800781L, 0.66203689575195312L, 0.70652103424072266L, 0.71804618835449219L,
      0.57007026672363281L, 0.33348655700683594L, 0.63582324981689453L, 0.55002784729003906L, 0.53516292572021484L,
      0.40624046325683594L, 0.58956241607666016L, 0.57485198974609375L, 0.50877475738525391L, 0.5986328125L,
      0.38754558563232422L, 0.61461830139160156L, 0.33462810516357422L, 0.64838504791259766L, 0.6340484619140625L,
      0.68639183044433594L, 0.76144695281982422L, 0.59899234771728516L, 0.55679607391357422L},
     {0.55561161041259766L, 0.54758548736572266L, 0.41349697113037109L, 0.56217002868652344L, 0.62930107116699219L,
      0.59584999084472656L, 0.45043754577636719L, 0.84849452972412109L, 0.71406841278076172L, 0.47518730163574219L,
      0.54311752319335938L, 0.59249496459960938L, 0.40139007568359375L, 0.78277301788330078L, 0.71432113647460938L,
      0.55952930450439453L, 0.42505359649658203L, 0.57296657562255859L, 0.68330001831054688L, 0.71854400634765625L,
      0.65456581115722656L, 0.62035560607910156L, 0.74009323120117188L, 0.84947013854980469L, 0.775146484375L,
      0.88400745391845703L, 0.59998607635498047L, 0.64874458312988281L, 0.79030704498291016L, 0.86146640777587891L,
      0.58824634552001953L, 0.374542236328125L,   0.65255641937255859L, 0.68543148040771484L, 0.58324432373046875L,
      0.39995956420898438L, 0.655181884765625L,   0.62417888641357422L, 0.53564357757568359L, 0.65990924835205078L,
      0.37443447113037109L, 0.57850074768066406L, 0.43646907806396484L, 0.67371845245361328L, 0.64261436462402344L,
      0.63191890716552734L, 0.72303104400634766L, 0.6063385009765625L,  0.59665489196777344L},
     {0.019205560489576692L, 0.0080974885049752351L, 48L, 2.3717922511129799L, 0.02176044246728984L,
      0.0029244686520108055L, 0.035486652327142577L, 0.3388274644447114L, 844L, 0.020626616318121908L}},
    // independent, 49 and 45 observers, exact: Wilcoxon rank sum exact test
    {"independent, 49 and 45 observers, exact",
     TDesign::Independent,
     {0.71370601654052734L, 0.56081295013427734L, 0.55887603759765625L, 0.64707565307617188L, 0.59350776672363281L,
      0.68951988220214844L, 0.6240081787109375L,  0.63818454742431641L, 0.60996341705322266L, 0.48419570922851562L,
      0.57749748229980469L, 0.51015853881835938L, 0.65737342834472656L, 0.52613639831542969L, 0.45467090606689453L,
      0.64123344421386719L, 0.65568637847900391L, 0.53738307952880859L, 0.65762615203857422L, 0.58580493927001953L,
      0.72066020965576172L, 0.70613288879394531L, 0.66540145874023438L, 0.57893943786621094L, 0.73174095153808594L,
      0.53664875030517578L, 0.82835674285888672L, 0.48018264770507812L, 0.80432510375976562L, 0.49029922485351562L,
      0.57249069213867188L, 0.55162525177001953L, 0.51115322113037109L, 0.63303089141845703L, 0.60864543914794922L,
      0.56536293029785156L, 0.59832668304443359L, 0.62766170501708984L, 0.76822757720947266L, 0.70617294311523438L,
      0.75357246398925781L, 0.62416458129882812L, 0.57700634002685547L, 0.61371326446533203L, 0.75727653503417969L,
      0.64932060241699219L, 0.59114265441894531L, 0.48428535461425781L, 0.45174884796142578L},
     {0.74408817291259766L, 0.79072284698486328L, 0.55531883239746094L, 0.85731029510498047L, 0.52181529998779297L,
      0.51928043365478516L, 0.74511337280273438L, 0.72650814056396484L, 0.63576316833496094L, 0.75631141662597656L,
      0.66366481781005859L, 0.42625904083251953L, 0.65182781219482422L, 0.61835670471191406L, 0.61388492584228516L,
      0.62437534332275391L, 0.74538326263427734L, 0.57845497131347656L, 0.49003505706787109L, 0.65473842620849609L,
      0.61838340759277344L, 0.49675273895263672L, 0.76016426086425781L, 0.63490581512451172L, 0.53272056579589844L,
      0.66561698913574219L, 0.51561164855957031L, 0.57344436645507812L, 0.46772193908691406L, 0.58905506134033203L,
      0.571380615234375L,   0.62400913238525391L, 0.65080165863037109L, 0.72419452667236328L, 0.44961643218994141L,
      0.626373291015625L,   0.69849777221679688L, 0.58057880401611328L, 0.66486740112304688L, 0.71143436431884766L,
      0.69402217864990234L, 0.65308475494384766L, 0.59766769409179688L, 0.77057170867919922L, 0.79418182373046875L},
     {0.020708417135571699L, 0.019756598738384056L, 89.065786190433883L, 1.0481772399081228L, 0.29739301894427811L,
      -0.018547124211529376L, 0.059963958482672775L, 0.21731281958885829L, 1255L, 0.25124777648049712L}},
};

// Sends each pair of samples through CompareConditions as named observers and checks the row of
// Beta against R, then the row of Beta1, which has no data.
TEST(CompareConditions, TwoConditionsMatchRsTestsInEachDesign) {
    for (const TwoConditionCase& c : kTwoConditions) {
        // The same names in both conditions make a pair paired; different names, independent.
        const bool paired = c.Design == TDesign::Paired;
        std::vector<TObserverExponents> observers;
        AddObservers(observers, "O", 0, c.A);
        // With "P" no name occurs in both conditions, so there is nothing to pair and the design
        // must come out independent.
        AddObservers(observers, paired ? "O" : "P", 1, c.B);
        const std::vector<TComparison> rows = CompareConditions({"a", "b"}, observers);
        // One pair of conditions gives one row for each of the two exponents. Asserted because
        // both rows are indexed below.
        ASSERT_EQ(rows.size(), 2u) << c.Name;  // Beta, then Beta1
        const TComparison& beta = rows[0];
        EXPECT_EQ(beta.Parameter, "Beta");
        EXPECT_EQ(beta.Condition1, "a");
        EXPECT_EQ(beta.Condition2, "b");
        EXPECT_EQ(beta.Design, c.Design) << c.Name;
        EXPECT_EQ(beta.N1, static_cast<int>(c.A.size())) << c.Name;
        EXPECT_EQ(beta.N2, static_cast<int>(c.B.size())) << c.Name;
        // Holds in both designs: in the paired cases each observer is in both conditions, and in
        // the independent ones nobody is left out for having no partner.
        EXPECT_EQ(beta.LeftOut, 0) << c.Name;
        ExpectFigures(beta, c.Expected, c.Name);
        // One p-value of Beta: Holm leaves it as it is.
        EXPECT_EQ(beta.PValueHolm, beta.PValue) << c.Name;
        // A constant sample is refused as R refuses it, and the row says so.
        EXPECT_EQ(beta.Note.find("essentially constant") != std::string::npos, std::isnan(c.Expected.T)) << c.Name;
        // No observer has Beta1: its row says why and has no figure.
        EXPECT_EQ(rows[1].Parameter, "Beta1");
        // The row is still there with its note, so a reader sees that Beta1 was considered.
        EXPECT_FALSE(rows[1].PValue.has_value());
        EXPECT_NE(rows[1].Note.find("fewer than two observers with Beta1"), std::string::npos) << rows[1].Note;
    }
}

// Three conditions x, y, z; Beta1 of O6 undefined in z.
const std::vector<long double> kBeta[3] = {
    {0.47265625L, 0.5263671875L, 0.5703125L, 0.4580078125L, 0.5654296875L, 0.552734375L},
    {0.626953125L, 0.708984375L, 0.5224609375L, 0.7216796875L, 0.560546875L, 0.529296875L},
    {0.642578125L, 0.7197265625L, 0.7119140625L, 0.67578125L, 0.6240234375L, 0.6484375L}};
// Indexed by condition and then by observer, like kBeta, so a column is one observer. The test
// turns the kNull into an empty optional; it is never handed over as a number.
const std::vector<long double> kBeta1[3] = {
    {0.6220703125L, 0.51953125L, 0.4423828125L, 0.40625L, 0.4794921875L, 0.3330078125L},
    {0.5517578125L, 0.5263671875L, 0.7158203125L, 0.701171875L, 0.5927734375L, 0.486328125L},
    {0.7099609375L, 0.705078125L, 0.6923828125L, 0.693359375L, 0.5849609375L, kNull}};
// Per row (Beta's pairs xy, xz, yz, then Beta1's): R's figures and p.adjust(p, "holm").
struct ThreeConditionRow {
    TExpected Expected;
    // Kept apart from the ten figures because it comes from p.adjust over the three rows of one
    // exponent.
    long double PValueHolm;
};
// Holm multiplies the smallest p of an exponent by 3, the next by 2 and the largest by 1, and
// never lets a later result fall below an earlier one. For Beta, 0.00193 becomes 0.00579 and
// 0.1500 becomes 0.3000; the largest, 0.1589, is then raised to 0.3000 as well, so two rows show
// the same value. For Beta1 the products 0.0279, 0.1612 and 0.2531 already rise and stay as they
// are.
const ThreeConditionRow kThreeConditions[] = {
    {{0.08740234375L, 0.052822764224995516L, 5L, 1.6546340395537569L, 0.1589036913427106L, -0.048382894474873171L,
      0.22318758197487315L, 0.67550151799113711L, 15L, 0.43750000000000017L},
     0.30003926678260207L},
    {{0.14615885416666666L, 0.024600417240949787L, 5L, 5.941316065297098L, 0.0019290673239178067L,
      0.082921468458006742L, 0.2093962398753266L, 2.425532126763025L, 21L, 0.031250000000000014L},
     0.0057872019717534195L},
    {{0.058756510416666664L, 0.034577683443051371L, 5L, 1.6992610425576153L, 0.15001963339130103L,
      -0.030128254560423697L, 0.14764127539375702L, 0.69372041567598808L, 18L, 0.15625000000000006L},
     0.30003926678260207L},
    {{0.12858072916666666L, 0.058844227359469911L, 5L, 2.1851035341357736L, 0.080592609723685135L,
      -0.022683172815640067L, 0.2798446311489734L, 0.89206478229747477L, 19L, 0.093750000000000042L},
     0.16118521944737027L},
    {{0.18320312499999999L, 0.038981361043312256L, 4L, 4.6997621452068508L, 0.0093100469946378606L,
      0.074973515937347718L, 0.2914327340626523L, 2.1017975269525513L, 15L, 0.0625L},
     0.027930140983913582L},
    {{0.0595703125L, 0.044662122656623837L, 4L, 1.3337994021913138L, 0.25314883600033322L, -0.064431619337726717L,
      0.18357224433772673L, 0.59649322632967183L, 9L, 0.78645703513737641L},
     0.25314883600033322L},
};

// Checks the order of the rows, the counts of observers, the notes and the figures where one
// observer lacks one exponent in one condition.
TEST(CompareConditions, ThreeConditionsPairEveryTwoAndAdjustEachExponentByHolm) {
    std::vector<TObserverExponents> observers;
    for (std::size_t o = 0; o < 6; ++o)
        for (std::size_t c = 0; c < 3; ++c) {
            TOptional beta1;
            // Leaves the optional empty for the kNull of O6 in z. Its Beta there is still given,
            // so the observer counts for one exponent and not for the other.
            if (!std::isnan(kBeta1[c][o])) beta1 = kBeta1[c][o];
            observers.push_back({"O" + std::to_string(o + 1), c, kBeta[c][o], beta1});
        }
    const std::vector<TComparison> rows = CompareConditions({"x", "y", "z"}, observers);
    // Three pairs for each of two exponents; the loop relies on six when it indexes the expected
    // rows.
    ASSERT_EQ(rows.size(), 6u);
    // The first condition of a pair is the one that comes earlier in the list of conditions, and
    // the pairs run in that order within each exponent.
    const char* pairs[3][2] = {{"x", "y"}, {"x", "z"}, {"y", "z"}};
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const TComparison& row = rows[r];
        const std::string what = row.Parameter + " " + row.Condition1 + "-" + row.Condition2;
        // Beta's three rows come before those of Beta1, so r / 3 would give the exponent and r % 3
        // gives the pair.
        EXPECT_EQ(row.Parameter, r < 3 ? "Beta" : "Beta1");
        EXPECT_EQ(row.Condition1, pairs[r % 3][0]);
        EXPECT_EQ(row.Condition2, pairs[r % 3][1]);
        EXPECT_EQ(row.Design, TDesign::Paired);
        // O6 has no Beta1 in z: left out of Beta1's pairs with z, and named.
        const bool withoutO6 = r >= 3 && row.Condition2 == std::string("z");
        EXPECT_EQ(row.N1, withoutO6 ? 5 : 6) << what;
        // In a paired comparison both counts are the number of pairs, here 6, or 5 without O6; the
        // expected df of 4 in those rows is 5 - 1.
        EXPECT_EQ(row.N2, row.N1) << what;
        EXPECT_EQ(row.LeftOut, withoutO6 ? 1 : 0) << what;
        // The whole note is compared, so a row with nobody left out must have an empty one.
        EXPECT_EQ(row.Note, withoutO6 ? "left out (Beta1 in one condition only): \"O6\"" : "") << what;
        ExpectFigures(row, kThreeConditions[r].Expected, what);
        // Adjusted within one exponent: the p-values of Beta1 have no influence on those of Beta.
        ExpectFigure(row.PValueHolm, kThreeConditions[r].PValueHolm, what + ": PValueHolm");
    }
}

TEST(CompareConditions, HolmAdjustsTheDefinedPValuesAsRDoes) {
    // R: 0.04, NA, 0.01, 0.03, 0.04, 0.5 -> 0.12L, kNull, 0.050000000000000003L, 0.12L, 0.12L, 0.5L
    const std::vector<TOptional> adjusted = HolmAdjusted({0.04L, {}, 0.01L, 0.03L, 0.04L, 0.5L});
    const long double expected[] = {0.12L, kNull, 0.050000000000000003L, 0.12L, 0.12L, 0.5L};
    // Asserted because the loop reads the expected array by the index of the result.
    ASSERT_EQ(adjusted.size(), std::size(expected));
    for (std::size_t i = 0; i < adjusted.size(); ++i) ExpectFigure(adjusted[i], expected[i], "p " + std::to_string(i));
}

// Observers given as (name, condition, Beta).
struct TNamed {
    const char* Name;
    // An index into the list of conditions handed to CompareConditions, so 0 is "a" and 1 is "b"
    // in the tests below.
    std::size_t Condition;
    long double Beta;
};
// Lets a test write its observers as plain triples. Beta1 stays empty for all of them, so these
// tests look at row 0, which is Beta's.
std::vector<TObserverExponents> Observers(std::initializer_list<TNamed> named) {
    std::vector<TObserverExponents> observers;
    for (const TNamed& o : named) observers.push_back({o.Name, o.Condition, o.Beta, {}});
    return observers;
}

TEST(CompareConditions, PairsTheObserversAnalysedInBothAndNamesTheOthers) {
    // O2, O3 and O4 are in both conditions, and the second condition lists them in reverse.
    // Pairing by position would join O1 with O5 and give another mean.
    const std::vector<TComparison> rows = CompareConditions({"a", "b"}, Observers({{"O1", 0, 0.5L},
                                                                                   {"O2", 0, 0.6L},
                                                                                   {"O3", 0, 0.7L},
                                                                                   {"O4", 0, 0.8L},
                                                                                   {"O5", 1, 0.9L},
                                                                                   {"O4", 1, 0.875L},
                                                                                   {"O3", 1, 0.8125L},
                                                                                   {"O2", 1, 0.625L}}));
    const TComparison& beta = rows.at(0);
    EXPECT_EQ(beta.Design, TDesign::Paired);
    EXPECT_EQ(beta.N1, 3);
    EXPECT_EQ(beta.N2, 3);
    // Counts from both sides: O1 is in a alone and O5 in b alone.
    EXPECT_EQ(beta.LeftOut, 2);
    EXPECT_EQ(beta.Note, "left out (Beta in one condition only): \"O1\", \"O5\"");
    // d = b − a of O2, O3, O4, matched by name whatever the order of the rows.
    ExpectFigure(beta.Difference, ((0.625L - 0.6L) + (0.8125L - 0.7L) + (0.875L - 0.8L)) / 3.0L, "mean d");
    EXPECT_EQ(beta.Wilcoxon, 6.0L);  // every d positive: 1 + 2 + 3
}

TEST(CompareConditions, LeavesTheFiguresUndefinedAndSaysWhyWhenNothingCanBeTested) {
    // One input for which no t test is possible, with the design, the counts and the full note it
    // must still give.
    struct Case {
        const char* What;
        std::vector<TObserverExponents> Observers;
        TDesign Design;
        // The numbers of observers compared. In a paired row both are the number of pairs, so the
        // first case has 1 and 1 although each condition has two observers.
        int N1, N2;
        const char* Note;
        bool Wilcoxon;  // whether V or W is defined
    };
    // A single shared name is enough for a paired design, even when that leaves one pair and no
    // test; it does not fall back to an independent comparison of all. With no shared name the
    // design is independent, and the note names the condition that is too small. The last case
    // does have two pairs, but both differences are zero: V is defined while its p is not.
    const Case cases[] = {
        {"one observer in both", Observers({{"O1", 0, 0.5L}, {"O2", 0, 0.6L}, {"O1", 1, 0.7L}, {"O3", 1, 0.8L}}),
         TDesign::Paired, 1, 1,
         "left out (Beta in one condition only): \"O2\", \"O3\"; fewer than two observers with Beta in both "
         "conditions: no test",
         false},
        {"one observer in a", Observers({{"P1", 0, 0.5L}, {"Q1", 1, 0.7L}, {"Q2", 1, 0.8L}, {"Q3", 1, 0.6L}}),
         TDesign::Independent, 1, 3, "fewer than two observers with Beta in \"a\": no test", false},
        {"none in b", Observers({{"P1", 0, 0.5L}, {"P2", 0, 0.7L}}), TDesign::Independent, 2, 0,
         "fewer than two observers with Beta in \"b\": no test", false},
        // R: t.test refuses constant data; wilcox.test drops every zero and its p is NaN.
        {"equal exponents", Observers({{"O1", 0, 0.5L}, {"O2", 0, 0.6L}, {"O1", 1, 0.5L}, {"O2", 1, 0.6L}}),
         TDesign::Paired, 2, 2,
         "the differences are essentially constant: no t test; every difference is zero: no Wilcoxon p", true},
    };
    for (const Case& c : cases) {
        const TComparison beta = CompareConditions({"a", "b"}, c.Observers).at(0);
        EXPECT_EQ(beta.Design, c.Design) << c.What;
        EXPECT_EQ(beta.N1, c.N1) << c.What;
        EXPECT_EQ(beta.N2, c.N2) << c.What;
        EXPECT_EQ(beta.Note, c.Note) << c.What;
        // Difference, StdError and DF are not in this list, because they can be defined without a
        // test: the constant differences in kTwoConditions have a mean of 0.125, a standard error
        // of 0 and 3 df, but no T.
        for (const TOptional* figure : {&beta.T, &beta.PValue, &beta.PValueHolm, &beta.Low95, &beta.High95,
                                        &beta.EffectSize, &beta.WilcoxonPValue})
            EXPECT_FALSE(figure->has_value()) << c.What;
        EXPECT_EQ(beta.Wilcoxon.has_value(), c.Wilcoxon) << c.What;
    }
}

// `count` conditions of three observers each, every observer in every condition.
std::vector<TObserverExponents> EveryObserverIn(std::size_t count, std::vector<std::string>& conditions) {
    // Values differ a little by condition and observer, as in 0.5 + 0.01 + 0.012 = 0.522 for
    // condition 8 and observer 2. The shift is the same for all three observers and repeats after
    // seven conditions, so these data suit tests that count rows and read notes, not tests of the
    // figures.
    std::vector<TObserverExponents> observers;
    for (std::size_t c = 0; c < count; ++c) {
        // Appends to the caller's list, which must be empty at the start: the index c given to the
        // observers is the position in it.
        conditions.push_back("c" + std::to_string(c));
        for (int o = 0; o < 3; ++o)
            observers.push_back(
                {"O" + std::to_string(o), c,
                 0.5L + 0.01L * static_cast<long double>(c % 7) + 0.003L * static_cast<long double>(o * o), 0.6L});
    }
    return observers;
}

TEST(CompareConditions, ComparesEveryPairUpToTwelveConditionsThenEachWithTheFirst) {
    struct Case {
        // Rows for one exponent; the result has twice as many, since each observer has both Beta
        // and Beta1.
        std::size_t Conditions, RowsPerExponent;
        // Whether the rows must compare with the first condition alone and say so in their notes.
        bool AgainstFirst;
    };
    // Twelve conditions are the last with every pair, 12 × 11 / 2 = 66. With thirteen there would
    // be 78, but each of the twelve others is compared with the first instead, so the rows fall to
    // 12. One condition has nothing to be compared with and gives no rows.
    for (const Case& c : {Case{1, 0, false}, Case{2, 1, false}, Case{12, 66, false}, Case{13, 12, true}}) {
        std::vector<std::string> conditions;
        const std::vector<TObserverExponents> observers = EveryObserverIn(c.Conditions, conditions);
        const std::vector<TComparison> rows = CompareConditions(conditions, observers);
        ASSERT_EQ(rows.size(), 2 * c.RowsPerExponent) << c.Conditions;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // The rows of Beta all come first, also when the conditions are compared with the
            // first alone.
            EXPECT_EQ(rows[r].Parameter, r < c.RowsPerExponent ? "Beta" : "Beta1");
            const bool noted = rows[r].Note.find("more than 12 conditions") != std::string::npos;
            // Checked in both directions: the note must be on each row beyond twelve conditions
            // and on none up to twelve.
            EXPECT_EQ(noted, c.AgainstFirst) << rows[r].Note;
            if (c.AgainstFirst) EXPECT_EQ(rows[r].Condition1, "c0");
        }
    }
}

// Guards against work that grows with the square of the conditions. All pairs of 2000 conditions
// would be 1,999,000 for each exponent; with the first alone there are 1999.
TEST(CompareConditions, TwoThousandConditionsTakeWellUnderASecond) {
    std::vector<std::string> conditions;
    const std::vector<TObserverExponents> observers = EveryObserverIn(2000, conditions);
    // Started after the 6000 observer entries are built, so just the comparison is timed. The
    // steady clock does not jump when the system time is set.
    const auto start = std::chrono::steady_clock::now();
    const std::vector<TComparison> rows = CompareConditions(conditions, observers);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(rows.size(), 2u * 1999u);
    // The duration is held in seconds. The limit is one of real time, so a heavily loaded machine
    // counts against it.
    EXPECT_LT(elapsed.count(), 1.0);
}

// The summary's section of the conditions compared, from the line that opens it.
std::string ComparisonSection(const std::vector<TComparison>& rows, std::size_t conditions) {
    // Fills in just what the section needs: that there are conditions, how many, and the rows. The
    // conditions themselves are left at their defaults.
    TStudyResults results;
    results.HasCondition = true;
    results.Conditions.resize(conditions);
    results.Comparisons = rows;
    const std::string text = SummaryText(results, {});
    const std::size_t start = text.find("Conditions compared");
    // Gives an empty string when the section is absent, which the last check relies on. Otherwise
    // it runs to the end of the summary, so text written after the section would make the
    // comparisons fail.
    return start == std::string::npos ? std::string() : text.substr(start);
}

// A row with its names and counts; the figures a test does not set stay undefined. The summary
// writes the pair as "noise - quiet", second minus first, in line with the sign of the difference.
TComparison Row(const char* parameter, TDesign design, int n1, int n2) {
    TComparison c;
    c.Parameter = parameter;
    c.Condition1 = "quiet";
    c.Condition2 = "noise";
    c.Design = design;
    c.N1 = n1;
    c.N2 = n2;
    return c;
}

// Gives the summary four rows that differ in which figures are defined, and compares the whole
// section, so a change in wording, rounding or spacing shows here.
TEST(CompareConditions, SummaryWritesEachComparisonInAFewPlainLines) {
    TComparison paired = Row("Beta", TDesign::Paired, 16, 16);
    paired.Difference = 0.0812L;
    paired.StdError = 0.023L;
    paired.DF = 15.0L;
    paired.T = 3.5234L;
    // The same value twice, as for a single pair, where Holm changes nothing; the line still shows
    // both.
    paired.PValue = paired.PValueHolm = 0.00312L;
    paired.Low95 = 0.0321L;
    paired.High95 = 0.1304L;
    paired.EffectSize = 0.8812L;
    paired.Wilcoxon = 120.0L;
    paired.WilcoxonPValue = 0.00201L;
    // Its standard error is left out, since the line does not show one. An independent row also
    // gives both counts, d instead of dz, and W instead of V.
    TComparison welch = Row("Beta", TDesign::Independent, 8, 7);
    welch.Difference = -0.25L;
    // A fractional df is rounded to two decimals, 12.35, while the whole 15 of the row above is
    // written without any.
    welch.DF = 12.3456L;
    welch.T = -6.0L;
    // Below 0.0001, so the text must be "p < 0.0001" and not a rounded 0.0000. The 0.00008 of Holm
    // would round to 0.0001 but is also under the limit, so it gets the same sign.
    welch.PValue = 0.00004L;
    welch.PValueHolm = 0.00008L;
    welch.Low95 = -0.34L;
    welch.High95 = -0.16L;
    welch.EffectSize = -3.1L;
    welch.Wilcoxon = 2.5L;
    welch.WilcoxonPValue = 0.0031L;
    // Has a difference and a Wilcoxon result but no t test: the line must leave out the interval,
    // t, p and effect size without leaving gaps, and the note goes on a line of its own.
    TComparison constant = Row("Beta1", TDesign::Paired, 3, 3);
    constant.Difference = 0.125L;
    constant.Wilcoxon = 6.0L;
    constant.WilcoxonPValue = 0.18L;
    constant.Note = "the differences are essentially constant: no t test";
    // Nothing but the counts and the note is defined, so the line must end after the bracket, with
    // no colon.
    TComparison none = Row("Beta1", TDesign::Paired, 1, 1);
    none.LeftOut = 1;
    none.Note =
        "left out (Beta1 in one condition only): \"P2\"; fewer than two observers with Beta1 in both "
        "conditions: no test";
    EXPECT_EQ(ComparisonSection({paired, welch, constant, none}, 2),
              "Conditions compared by observer (difference = second - first; p adjusted by Holm over the pairs of "
              "each exponent)\n"
              "  Beta, noise - quiet (paired, n = 16): difference 0.081 [0.032, 0.130], t(15) = 3.52, p = 0.0031 "
              "(Holm = 0.0031), dz = 0.88; Wilcoxon V = 120, p = 0.0020\n"
              "  Beta, noise - quiet (independent, n = 8 and 7): difference -0.250 [-0.340, -0.160], t(12.35) = "
              "-6.00, p < 0.0001 (Holm < 0.0001), d = -3.10; Wilcoxon W = 2.5, p = 0.0031\n"
              "  Beta1, noise - quiet (paired, n = 3): difference 0.125; Wilcoxon V = 6, p = 0.1800\n"
              "    the differences are essentially constant: no t test\n"
              "  Beta1, noise - quiet (paired, n = 1)\n"
              "    left out (Beta1 in one condition only): \"P2\"; fewer than two observers with Beta1 in both "
              "conditions: no test\n");
    // Many conditions: their note once above the rows, each row's other notes as they are.
    TComparison many = none;
    // Joined with "; " as the notes of a row are. The section must take this part out again
    // together with its separator, or the row would end in a loose semicolon.
    many.Note += std::string("; ") + kAgainstFirstNote;
    TComparison onlyMany = constant;
    // Here it is the whole note, so once it is moved above the rows nothing is left and the row
    // must have no note line.
    onlyMany.Note = kAgainstFirstNote;
    const std::string section = ComparisonSection({many, onlyMany}, 13);
    // Skips the heading, which the check above has already compared, and starts with the shared
    // note.
    EXPECT_EQ(section.substr(section.find('\n') + 1),
              std::string("  ") + kAgainstFirstNote + "\n" +
                  "  Beta1, noise - quiet (paired, n = 1)\n"
                  "    left out (Beta1 in one condition only): \"P2\"; fewer than two observers with Beta1 in both "
                  "conditions: no test\n"
                  "  Beta1, noise - quiet (paired, n = 3): difference 0.125; Wilcoxon V = 6, p = 0.1800\n");
    // One condition: no section, the summary as before.
    EXPECT_EQ(ComparisonSection({}, 1), "");
}

}  // namespace
