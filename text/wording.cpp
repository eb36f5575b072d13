// The table of wordings: every text the program writes for a person, one row each, grouped
// by where it is shown, with its words in each language side by side. The rows follow the
// enum's order (checked below), so a text is found by its index alone.
//
// The French words are written here in UTF-8, as a translator reads them; the program
// holds them as code page 437, turned so when it is built, and a character the code page
// lacks stops the build. Nothing is read or converted at run time.
#include "text/wording.h"

#include <array>
#include <cstdio>
#include <iterator>

#include "text/cp437.h"

namespace {

struct WordingRow {
    Wording id;
    std::string_view english;
    std::string_view french;  // UTF-8 here
};

constexpr WordingRow ROWS[] = {
    // The status rows 7 and 8 under the main box, placed by the dialogue's table
    // (editor/dialogue.h). A row's blanks cover what stood there; none is wider than the
    // 39 columns a status line takes, or the 40 of a message naming a file. A question's
    // words end where the English ones do, so its answer is awaited in the same column.
    {Wording::StatusKeys, "F1=TAX F2=SAVE F3=MILES F4=OUT F5=ABOUT",
     "F1=TAXE F2=SAUV F3=KM F4=SORTIE F5=INFO"},
    {Wording::StatusBrowse, "  PgUp,PgDn,Home,End to browse records ",
     " PgPréc,PgSuiv,Début,Fin : parcourir   "},
    {Wording::TaxMenu, "    A=One tax  B=GST+PST  C=GST only   ",
     "    A=Une taxe  B=TPS+TVP  C=TPS seule "},
    {Wording::SalesTaxRate, "Enter sales tax rate:                 ",
     "    Taux de la taxe :                 "},
    {Wording::PstRate, "Enter PST rate:                       ",
     "  Taux de TVP :                       "},
    {Wording::MileageMenu, "    a) Odometer start | b) Calculate",
     "   a) Odomètre au départ | b) Calcul"},
    // The readings' labels, put into the two formats after them.
    {Wording::OdometerStart, "Odometer start", "Relevé début"},
    {Wording::OdometerEnd, "Odometer end", "Relevé fin"},
    {Wording::ReadingPrompt, "%s: ", "%s :  "},                              // the label
    {Wording::ChangeReading, "%s: %.1f Change? (Y/N)", "%s : %.1f Changer? (O/N)"},  // the label, the reading
    {Wording::CostPrompt, "Cost per m/km?: $", "Coût mi/km ($) : "},
    {Wording::UnitMenu, "Odometer unit?  a)miles  b)kilometers",
     "Unité?  a)milles  b)kilomètres       "},
    {Wording::SaveQuestion, "            Save file? (Y/N)          ",
     "          Sauvegarder? (O/N)          "},
    {Wording::ExitQuestion, "        Exit Fernlowe? (Y/N)          ",
     "     Quitter Fernlowe? (O/N)          "},
    // A piece: the sheet's name follows, cut to the row.
    {Wording::Saving, "          Saving ", "   Sauvegarde de "},
    {Wording::SaveFailed, "Cannot save file: write error          ",
     "Échec de sauvegarde : erreur d'écriture"},
    // The messages naming a file, in pieces the dialogue lays out on one row or two: the
    // name, its tail when there is one, then the lower text (with the call's detail).
    {Wording::ChangedOnDisk, "changed on disk. Replace it? (Y/N)",
     "a changé sur disque. Remplacer? (O/N)"},
    {Wording::KeptAside, "holds another program's file", "est le fichier d'un autre programme"},
    {Wording::OpenElsewhere, " is open in another Fernlowe", " est ouvert dans un autre"},  // the tail
    {Wording::OpenElsewhereProcess, "(process %s)", "Fernlowe (processus %s)"},  // the process id, or ?
    {Wording::PressAKey, "Press a key...", "Appuyez sur une touche..."},

    // The main screen's frame and labels, each row a whole line of the box (its blanks are
    // where the fields stand), and the about box.
    {Wording::Title, "Fernlowe 1.2", "Fernlowe 1.2"},
    // A piece: the name follows, cut to the box; the border between them gives way to it.
    {Wording::TitleFile, "File: ", "Fichier : "},
    {Wording::RecordLabels, "RECORD:                DATE:          ",
     "FICHE :               DATE :          "},
    {Wording::DescriptionLabel, "DESCRIPTION:                          ",
     "LIBELLÉ :                             "},
    {Wording::AmountLabels, "   TOTAL    OTHER   TAX/GST    PST    ",
     "   TOTAL    AUTRE  TAXE/TPS    TVP    "},
    {Wording::QuitHint, "< Esc to quit >", "< Échap pour quitter >"},
    // The about box has always said 1.1 while the title says 1.2: kept on purpose.
    {Wording::AboutTitle, "Fernlowe 1.1", "Fernlowe 1.1"},
    {Wording::AboutWhat, "Travel expenses, one trip a sheet", "Un voyage par feuille de dépenses"},
    {Wording::AboutTaxes, "sales tax, GST, PST and mileage,", "taxes, TPS, TVP et kilométrage,"},
    {Wording::AboutReports, "a claim form and a CSV file.", "un formulaire et un fichier CSV."},

    // F3's mileage line, stored in the record as its description: the distance, the cost.
    {Wording::MileageMiles, "%.1f m @ $%.2f/m", "%.1f mi à %.2f $/mi"},
    {Wording::MileageKilometres, "%.1f km @ $%.2f/km", "%.1f km à %.2f $/km"},

    // At the cursor of a cleared screen: F4's menu, its questionnaire (each answer typed on
    // the line below its question), the answers read back and the report's failure.
    {Wording::OutputMenu, "Type of output desired:", "Document à produire :"},
    {Wording::OutputClaimForm, "Expense claim form", "Demande de remboursement de frais"},
    {Wording::OutputCsv, "Comma delimited (separated) format", "Fichier délimité par des virgules"},
    {Wording::ClaimName, "Enter your name:", "Votre nom :"},
    {Wording::ClaimCompany, "The company name:", "Nom de l'entreprise :"},
    {Wording::ClaimDate, "The claim date:", "Date de la demande :"},
    {Wording::ClaimPurpose, "The purpose of travel:", "Motif du voyage :"},
    // "personnal" is the questionnaire's own spelling, kept on purpose.
    {Wording::ClaimPersonal, "Enter personnal expenses (0.0 if none):",
     "Dépenses personnelles (0 si aucune) :"},
    {Wording::ClaimConfirm, "Is this information OK? (Y/N)", "Renseignements exacts? (O/N)"},
    {Wording::UnableToWrite, "Unable to write %s", "Impossible d'écrire %s"},  // the report's name

    // A file that cannot be used: at the cursor (start-up, F4) and on standard output or
    // error (start-up, the commands for scripts). Each format takes the file's name.
    {Wording::UnableToOpen, "Unable to open %s", "Impossible d'ouvrir %s"},
    {Wording::NotASheet, "This is not a Fernlowe file", "Ce n'est pas un fichier Fernlowe"},
    {Wording::NotASheetNamed, "This is not a Fernlowe file: %s",
     "Ce n'est pas un fichier Fernlowe : %s"},
    {Wording::NamesAFolder, "This is not a Fernlowe file: %s names a folder",
     "Ce n'est pas un fichier Fernlowe : %s est un dossier"},

    // At the cursor of the plain screen before the editor starts: the new-file question
    // and recovery's, each on a line of its own.
    {Wording::NewFileQuestion, "Is it a new file? (Y/N)", "Est-ce un nouveau fichier? (O/N)"},
    {Wording::NotASheetLeft, "Not a Fernlowe file, left as it is: %s",
     "Pas un fichier Fernlowe, intact : %s"},  // the file's name
    // The sheet, the name the file written to was given.
    {Wording::WrittenDuringSave,
     "Another program wrote to %s while it was being saved; that file is kept as %s",
     "Un autre programme a écrit dans %s pendant sa sauvegarde; ce fichier est gardé sous %s"},
    {Wording::WorkKeptIn, "Unsaved work was kept in %s",
     "Travail non sauvegardé : %s"},  // the copy's name
    // When the copy was made, in local time: 2027-01-04 14:32.
    {Wording::KeptOn, "on %s", "le %s"},
    {Wording::OneOtherCopy, "1 other copy is kept too", "1 autre copie est aussi conservée"},
    {Wording::OtherCopies, "%zu other copies are kept too",
     "%zu autres copies sont aussi conservées"},  // how many, two or more
    {Wording::OpenCopy, "Open it, leave it or delete it? (Y/N/D)",
     "Ouvrir, laisser ou supprimer? (O/N/S)"},

    // On standard output or error before a terminal is open: the usage's first line (the
    // usage, --help and the scripts' usage start with it), --help after it and a blank
    // line, and why a run cannot edit (each with the sheet's name).
    {Wording::Usage, "Usage: FLOWE <filename>", "Usage : FLOWE [--language fr|en] <fichier>"},
    {Wording::Help,
     "Fernlowe keeps the travel expenses of one trip: twenty expense records and the\n"
     "odometer reading at the start, in one data file (FILENAME.FLW when the name has no\n"
     "extension). It shows one record at a time; the keys are listed on its screen:\n"
     "  PgUp PgDn Up Down Home End   browse the records\n"
     "  Tab Shift+Tab Enter          move between the fields; type to fill them\n"
     "  Alt+Backspace F6             undo the last change, redo it\n"
     "  F1 sales tax   F2 save   F3 mileage   F4 claim form or CSV file   F5 about\n"
     "  Esc                          save and quit\n"
     "Where the locale writes 12,50 (fr_CA), a comma typed in a number is its decimal\n"
     "point: in an amount, at a prompt and in --personal.\n"
     "A hard limit on open files (ulimit -Hn) below 12 stops the start with status 8.\n"
     "\n"
     "For scripts, when the first argument begins with -- (a sheet so named is opened as\n"
     "./--NAME); each writes to standard output only:\n"
     "  --csv NAME... [--header] [--filled] [--names]\n"
     "                       the comma-delimited file, as F4 B writes it; of several sheets,\n"
     "                       each line led by its sheet's name (--names: of one too);\n"
     "                       --header: the columns' names first; --filled: records that hold\n"
     "                       nothing left out\n"
     "  --form [--province CODE] NAME... [--filled] [--name TEXT] [--company TEXT]\n"
     "       [--date TEXT] [--purpose TEXT] [--personal AMOUNT]\n"
     "                       the claim form with those answers, as F4 A writes it; of\n"
     "                       several sheets, one form of all their records; the AMOUNT\n"
     "                       to the cent, as single precision holds it (any to 131071.99)\n"
     "  --list NAME...       each sheet's records and totals as a table, then a grand total\n"
     "  --json NAME...       every sheet and its twenty records as one JSON array\n"
     "  --totals [--province CODE] NAME... [--csv]\n"
     "                       the year's totals for an input-tax claim: per sheet, per\n"
     "                       province (its taxes named) and for all, each sum the claim\n"
     "                       form's; --csv: as comma-delimited lines under a header\n"
     "Exit status 1: a sheet named twice (under two names or through a link too), 2: a sheet\n"
     "cannot be opened, 3: a file is not a sheet, 6: standard output could not be written (or\n"
     "was closed), 7: --form or --totals found a fault in a settings file.\n"
     "\n"
     "F1's tax rules (the GST rate, what the PST is charged on, cents rounded or not), its\n"
     "starting rate, the claim form's PST total and the language come from\n"
     "$XDG_CONFIG_HOME/flowe/flowe.conf (~/.config/flowe/flowe.conf), then, key by key over\n"
     "it, from flowe.conf in the sheet's folder; with no such file they are the first\n"
     "version's: GST 7 percent, the PST on the price with GST, no PST total. A file that holds\n"
     "a fault, or a folder's that others may write, stops the start with status 7.\n"
     "  --province CODE NAME\n"
     "                       edit NAME with the ready settings of a province or territory\n"
     "                       in force, over the files\n"
     "                       CODE is one of ON NS NB NL PE BC SK MB QC AB YT NT NU\n"
     "  --settings [--province CODE] [NAME]\n"
     "                       the settings in force for the sheet NAME (for one in this\n"
     "                       folder without it), each led by where it came from; with\n"
     "                       --province and no NAME, the province's ready file\n"
     "  --settings --province CODE [--write [FOLDER]]\n"
     "                       that file written as flowe.conf in FOLDER (by default the\n"
     "                       settings folder above, made if missing), never over one there\n"
     "\n"
     "Options: -h or --help (this text), --version, and --language fr|en before the sheet's\n"
     "name or a command: this run's language, over the settings' (French: fr). A sheet named\n"
     "-h is opened as ./-h.",
     "Fernlowe tient les frais d'un voyage : vingt fiches de dépense et le relevé de\n"
     "l'odomètre au départ, dans un fichier de données (FICHIER.FLW quand le nom n'a pas\n"
     "d'extension). Il montre une fiche à la fois; ses touches sont indiquées à l'écran :\n"
     "  PgPréc PgSuiv Haut Bas Début Fin   parcourir les fiches\n"
     "  Tab Maj+Tab Entrée                 d'un champ à l'autre; tapez pour les remplir\n"
     "  Alt+RetArr F6                      annuler la dernière modification, la rétablir\n"
     "  F1 taxes   F2 sauvegarde   F3 kilométrage   F4 formulaire ou fichier CSV   F5 info\n"
     "  Échap                              sauvegarder et quitter\n"
     "Là où la langue du système écrit 12,50 (fr_CA), une virgule tapée dans un nombre est\n"
     "sa virgule décimale : dans un montant, à une question et dans --personal. En\n"
     "français, O ou Y répond oui, N non.\n"
     "Une limite stricte de fichiers ouverts (ulimit -Hn) sous 12 arrête le démarrage avec\n"
     "le code 8.\n"
     "\n"
     "Pour les scripts, quand le premier argument commence par -- (une feuille de ce nom\n"
     "s'ouvre comme ./--NOM); chacun écrit sur la sortie standard seulement :\n"
     "  --csv NOM... [--header] [--filled] [--names]\n"
     "                       le fichier délimité par des virgules, comme l'écrit F4 B; de\n"
     "                       plusieurs feuilles, chaque ligne menée du nom de sa feuille\n"
     "                       (--names : d'une seule aussi); --header : les noms des colonnes\n"
     "                       d'abord; --filled : sans les fiches vides\n"
     "  --form [--province CODE] NOM... [--filled] [--name TEXTE] [--company TEXTE]\n"
     "       [--date TEXTE] [--purpose TEXTE] [--personal MONTANT] [--language fr|en]\n"
     "                       le formulaire avec ces réponses, comme l'écrit F4 A; de\n"
     "                       plusieurs feuilles, un seul formulaire de toutes leurs fiches;\n"
     "                       le MONTANT au cent près, tel que la simple précision le garde\n"
     "                       (tout montant jusqu'à 131071.99)\n"
     "  --list NOM... [--language fr|en]\n"
     "                       les fiches et les totaux de chaque feuille en tableau, puis un\n"
     "                       total général\n"
     "  --json NOM...        chaque feuille et ses vingt fiches en un seul tableau JSON\n"
     "  --totals [--province CODE] NOM... [--csv] [--language fr|en]\n"
     "                       les totaux de l'année pour une demande de crédits de taxe sur\n"
     "                       les intrants : par feuille, par province (ses taxes nommées) et\n"
     "                       pour toutes, chaque somme celle du formulaire; --csv : en lignes\n"
     "                       délimitées par des virgules sous un en-tête\n"
     "Code de sortie 1 : une feuille nommée deux fois (même sous deux noms ou par un lien),\n"
     "2 : une feuille ne peut être ouverte, 3 : un fichier n'est pas une feuille, 6 : la\n"
     "sortie standard n'a pu être écrite (ou était fermée), 7 : --form ou --totals a trouvé\n"
     "une faute dans un fichier de paramètres.\n"
     "\n"
     "Les règles de taxes de F1 (le taux de TPS, ce sur quoi la TVP est calculée, cents\n"
     "arrondis ou non), son taux de départ, le total de TVP du formulaire et la langue\n"
     "viennent de $XDG_CONFIG_HOME/flowe/flowe.conf (~/.config/flowe/flowe.conf), puis, clé\n"
     "par clé par-dessus, du flowe.conf du dossier de la feuille; sans ces fichiers, ce sont\n"
     "ceux de la première version : TPS à 7 pour cent, la TVP sur le prix avec TPS, pas de\n"
     "total de TVP, en anglais. Un fichier fautif, ou celui d'un dossier où d'autres peuvent\n"
     "écrire, arrête le démarrage avec le code 7.\n"
     "  --province CODE NOM\n"
     "                       modifier NOM avec, en vigueur par-dessus les fichiers, les\n"
     "                       paramètres prêts d'une province ou d'un territoire\n"
     "                       CODE est l'un de ON NS NB NL PE BC SK MB QC AB YT NT NU\n"
     "  --settings [--province CODE] [NOM] [--language fr|en]\n"
     "                       les paramètres en vigueur pour la feuille NOM (pour une feuille\n"
     "                       de ce dossier sans lui), chacun précédé de sa provenance; avec\n"
     "                       --province et sans NOM, le fichier prêt de la province\n"
     "  --settings --province CODE [--write [DOSSIER]]\n"
     "                       ce fichier écrit comme flowe.conf dans DOSSIER (par défaut le\n"
     "                       dossier de paramètres ci-dessus, créé s'il manque), jamais\n"
     "                       par-dessus un fichier déjà là\n"
     "\n"
     "Options : -h ou --help (ce texte), --version, et --language fr|en avant le nom de la\n"
     "feuille ou une commande : la langue de cette exécution, par-dessus celle des paramètres\n"
     "(anglais : en). Une feuille nommée -h s'ouvre comme ./-h."},
    {Wording::NeedsCursorTerminal,
     "FLOWE: %s needs a terminal that can move the cursor, and TERM is dumb",
     "FLOWE : %s demande un terminal qui peut déplacer le curseur, et TERM vaut dumb"},
    {Wording::NeedsKeysTerminal, "FLOWE: %s needs a terminal to read keys from, and there is none",
     "FLOWE : %s demande un terminal d'où lire les touches, et il n'y en a aucun"},
    {Wording::TooFewFiles,
     "Fernlowe needs %ld open files to save the sheet and keep unsaved work, and the limit is "
     "%ld (ulimit -Hn)",
     "Fernlowe a besoin de %ld fichiers ouverts pour sauvegarder la feuille et garder le "
     "travail non sauvegardé, et la limite est de %ld (ulimit -Hn)"},  // the files needed, the hard limit
    {Wording::StandardDescriptorUntaken,
     "Fernlowe cannot start: a closed standard input, output or error could be opened on "
     "neither /dev/null nor a pipe",
     "Fernlowe ne peut démarrer : une entrée, sortie ou erreur standard fermée n'a pu être "
     "ouverte ni sur /dev/null ni sur un tube"},

    // The commands for scripts, on standard error: the usage after its first line, and the
    // faults of a command line and of its output.
    {Wording::ScriptUsage,
     "       FLOWE --csv NAME... [--header] [--filled] [--names]\n"
     "       FLOWE --form [--province CODE] NAME... [--filled] [--name TEXT] [--company TEXT]\n"
     "                            [--date TEXT] [--purpose TEXT] [--personal AMOUNT]\n"
     "       FLOWE --list NAME...\n"
     "       FLOWE --json NAME...\n"
     "       FLOWE --totals [--province CODE] NAME... [--csv]\n"
     "       FLOWE --province CODE <filename>\n"
     "       FLOWE --settings [--province CODE] [NAME]\n"
     "       FLOWE --settings --province CODE --write [FOLDER]\n"
     "A sheet whose name begins with -- is opened as ./--NAME.",
     "        FLOWE --csv NOM... [--header] [--filled] [--names]\n"
     "        FLOWE --form [--province CODE] NOM... [--filled] [--name TEXTE]\n"
     "                            [--company TEXTE] [--date TEXTE] [--purpose TEXTE]\n"
     "                            [--personal MONTANT] [--language fr|en]\n"
     "        FLOWE --list NOM... [--language fr|en]\n"
     "        FLOWE --json NOM...\n"
     "        FLOWE --totals [--province CODE] NOM... [--csv] [--language fr|en]\n"
     "        FLOWE [--language fr|en] --province CODE <fichier>\n"
     "        FLOWE --settings [--province CODE] [NOM] [--language fr|en]\n"
     "        FLOWE --settings --province CODE --write [DOSSIER]\n"
     "Une feuille dont le nom commence par -- s'ouvre comme ./--NOM."},
    {Wording::UnknownOption, "unknown option %s", "option inconnue %s"},   // the option
    {Wording::NotANumber, "%s: not a number: %s", "%s : pas un nombre : %s"},  // the option, its value
    {Wording::CentsNotHeld, "%s: too large to keep to the cent: %s",
     "%s : trop grand pour être gardé au cent près : %s"},  // the option, its value
    {Wording::NoTripForm, "No claim form: every sheet of the trip must be read.",
     "Pas de formulaire : il faut lire toutes les feuilles du voyage."},
    {Wording::StandardOutputFailed, "Unable to write to standard output: %s",
     "Impossible d'écrire sur la sortie standard : %s"},  // why
    {Wording::NoTotals, "No totals: every sheet named must be read.",
     "Pas de totaux : il faut lire toutes les feuilles nommées."},
    {Wording::NamedMoreThanOnce, "One sheet named more than once: %s",
     "Une même feuille nommée plus d'une fois : %s"},  // its names

    // --list's tables: the columns' heads (the table's widths place them), a sheet's totals
    // line and the grand total's.
    {Wording::ListNumber, "R#", "Nº"},
    {Wording::ListDate, "DATE", "DATE"},
    {Wording::ListDescription, "DESCRIPTION", "LIBELLÉ"},
    {Wording::ListTotal, "TOTAL", "TOTAL"},
    {Wording::ListOther, "OTHER", "AUTRE"},
    {Wording::ListTaxGst, "TAX/GST", "TAXE/TPS"},
    {Wording::ListPst, "PST", "TVP"},
    {Wording::ListSheetTotal, "Total", "Total"},
    {Wording::ListGrandTotal, "Grand total, %d sheets", "Total des %d feuilles"},  // how many sheets
    // --totals' columns, after its lines' kind, file and province, and the records that
    // count; its amounts are headed as --list's. The CSV's header is the English one.
    {Wording::TotalsKind, "KIND", "TYPE"},
    {Wording::TotalsFile, "FILE", "FICHIER"},
    {Wording::TotalsProvince, "PROVINCE", "PROVINCE"},
    {Wording::TotalsRecords, "RECORDS", "FICHES"},
    // A province's taxes, as its TAX/GST and PST columns hold them: that province's own
    // names, which Quebec's words keep (Manitoba's RST is the "taxe de vente au détail").
    {Wording::TaxesHst, "HST", "TVH"},
    {Wording::TaxesGstPst, "GST and PST", "TPS et TVP"},
    {Wording::TaxesGstRst, "GST and RST", "TPS et TVD"},
    {Wording::TaxesGstQst, "GST and QST", "TPS et TVQ"},
    {Wording::TaxesGst, "GST", "TPS"},

    // The claim form, each row a whole line with its margin; the formats take the answer
    // or the amount, which ends the line.
    {Wording::FormTitle, "  Travel expense claim form", "  Demande de remboursement de frais de voyage"},
    {Wording::FormName, "  Name: %s", "  Nom : %s"},
    {Wording::FormClaimDate, "  Claim date: %s", "  Date de la demande : %s"},
    {Wording::FormPurpose, "  Purpose of travel:", "  Motif du voyage :"},
    {Wording::FormHeading,
     "  DATE       R#  DESCRIPTION                TAX/GST      PST    OTHER    TOTAL",
     "  DATE       Nº  LIBELLÉ                   TAXE/TPS      TVP    AUTRE    TOTAL"},
    {Wording::FormTotalTaxGst, "  Total TAX/GST: %.2f", "  Total TAXE/TPS : %.2f"},
    {Wording::FormTotalPst, "  Total PST: %.2f", "  Total TVP : %.2f"},
    {Wording::FormTotalExpenses, "  Total expenses: %.2f", "  Total des dépenses : %.2f"},
    // "Personnal" is the form's own spelling, kept on purpose.
    {Wording::FormPersonal, "  Personnal expenses: %.2f", "  Dépenses personnelles : %.2f"},
    {Wording::FormTotalClaimed, "  Total claimed: %.2f", "  Total réclamé : %.2f"},
    {Wording::FormSignature, "                                            Signature",
     "                                            Signature"},

    // The settings file, on standard error: a fault, after the file's name and line (the
    // settings' keys and values stand in it as the file spells them), and why a file could
    // not be read; then --settings' comments (after "# ") on where each setting came from.
    {Wording::SettingNoEquals, "no '=' in \"%s\"", "pas de « = » dans « %s »"},  // the line
    {Wording::SettingNoKey, "no setting before '='", "aucun paramètre avant « = »"},
    {Wording::SettingUnknown, "unknown setting %s", "paramètre inconnu %s"},  // the key
    {Wording::SettingAgain, "%s is set again (first on line %d)",
     "%s est donné une seconde fois (d'abord à la ligne %d)"},  // the key, the line
    {Wording::SettingTakes, "%s takes %s, not \"%s\"",
     "%s prend %s, pas « %s »"},  // the key, what it takes, the value
    {Wording::TakesPercentage, "a percentage from 0 to 100", "un pourcentage de 0 à 100"},
    {Wording::TakesPstBase, "price or price-and-gst", "price ou price-and-gst"},
    {Wording::TakesYesNo, "yes or no", "yes ou no"},
    {Wording::TakesProvince, "a province's or territory's code or none",
     "le code d'une province ou d'un territoire, ou none"},
    {Wording::TakesLanguage, "en or fr", "en ou fr"},
    {Wording::SettingsCannotRead, "cannot be read: %s", "illisible : %s"},  // why
    {Wording::SettingsNotRegular, "not a regular file", "pas un fichier ordinaire"},
    {Wording::SettingsTooLarge, "larger than %zu bytes, so no settings file",
     "plus de %zu octets : ce n'est pas un fichier de paramètres"},  // the limit
    // A folder's file that someone else could have written: after why (its owner, who may
    // write in it or its folder).
    {Wording::SettingsNotRead, ", so it is not read", ", il n'est donc pas lu"},
    // --settings' first comment when no file and no option sets anything, the codes put in.
    {Wording::FirstVersionRules,
     "No settings file: these are the rules of Fernlowe's first version, GST at 7 percent\n"
     "# and the PST charged on the price with its GST. Today's taxes of a province or\n"
     "# territory, in a file of your own:\n"
     "#     flowe --settings --province CODE --write\n"
     "# (CODE: %s)",
     "Aucun fichier de paramètres : voici les règles de la première version de\n"
     "# Fernlowe, la TPS à 7 pour cent et la TVP calculée sur le prix avec sa TPS. Les\n"
     "# taxes d'aujourd'hui d'une province ou d'un territoire, dans un fichier à vous :\n"
     "#     flowe --settings --province CODE --write\n"
     "# (CODE : %s)"},
    {Wording::SettingsForSheetIn, "Fernlowe's settings in force for a sheet in %s",
     "Paramètres de Fernlowe en vigueur pour une feuille dans %s"},  // a folder
    {Wording::SettingsThisFolder, "this folder", "ce dossier"},
    {Wording::SettingsNoHome, "no settings file of your own: no home folder is known",
     "aucun fichier de paramètres à vous : aucun dossier personnel n'est connu"},
    {Wording::SettingsNoFile, "no file %s", "pas de fichier %s"},  // the file looked for
    {Wording::SettingsReadFrom, "read from %s", "lus dans %s"},    // the file
    {Wording::SettingsOverThem, "over them the option %s",
     "par-dessus ces fichiers, l'option %s"},  // --province CODE
    {Wording::SettingFromLine, "from %s, line %d", "de %s, ligne %d"},  // the file, the line
    {Wording::SettingFromOption, "from the option %s", "de l'option %s"},  // --province CODE
    {Wording::SettingDefault, "the default", "par défaut"},
    {Wording::UnknownProvince, "unknown province or territory %s; the codes are %s",
     "province ou territoire inconnu %s; les codes sont %s"},
    {Wording::UnknownLanguage, "unknown language %s; the codes are %s",
     "langue inconnue %s; les codes sont %s"},  // the code, the codes
    // --settings --write: the file there already, one that could not be written (and why),
    // and no folder to write in.
    {Wording::ReadyFileThere, "%s is there already, and is left as it is",
     "%s existe déjà et reste tel quel"},
    {Wording::CannotWrite, "Cannot write %s: %s", "Impossible d'écrire %s : %s"},
    {Wording::NoSettingsFolder, "No settings folder to write in: no home folder is known",
     "Aucun dossier de paramètres où écrire : aucun dossier personnel n'est connu"},

    // The kept copy, said on standard error once the terminal is restored, by a signal
    // handler too: its formats take only %s, which BoundedText::add_filled puts in.
    {Wording::ChangesKept, "Unsaved changes to %s were kept in %s",
     "Les modifications non sauvegardées de %s ont été conservées dans %s"},  // the sheet, the copy
    // The same for a copy written whole whose sync had not ended when time ran out.
    {Wording::ChangesKeptUnconfirmed,
     "Unsaved changes to %s were kept in %s, though the disk had not yet confirmed it",
     "Les modifications non sauvegardées de %s ont été conservées dans %s, mais le disque ne "
     "l'a pas encore confirmé"},
    {Wording::ChangesNotKept, "Could not keep the unsaved changes to %s: %s",
     "Impossible de conserver les modifications non sauvegardées de %s : %s"},  // the sheet, why
    {Wording::NorIn, "; nor in %s: %s", "; ni dans %s : %s"},  // a further folder, why
    {Wording::CopyTookTooLong, "writing %s took longer than a quarter of a second",
     "l'écriture de %s a pris plus d'un quart de seconde"},  // the copy
    {Wording::NoStateFolder, "a state folder", "un dossier d'état"},
    {Wording::NoStateFolderWhy, "none is known", "aucun n'est connu"},

    // Why the folder rule refused a folder for the kept copies, said as the reason of the
    // message above (the formats take the folder on the way, as %s); and the words for a
    // system error the C library has none for.
    {Wording::FolderOthers, "it belongs to another user", "il appartient à un autre utilisateur"},
    {Wording::FolderOnTheWayOthers, "%s belongs to another user",
     "%s appartient à un autre utilisateur"},
    {Wording::OthersMayWriteInIt, "others may write in it", "d'autres peuvent y écrire"},
    {Wording::OthersMayWriteIn, "others may write in %s", "d'autres peuvent écrire dans %s"},
    {Wording::OthersMayWriteItsFolder, "others may write in its folder",
     "d'autres peuvent écrire dans son dossier"},
    {Wording::OthersLink, "%s is another user's link in a folder others may write in",
     "%s est un lien d'un autre utilisateur dans un dossier où d'autres peuvent écrire"},
    // A folder's own file as the link above: the file itself, not a folder on its way.
    {Wording::TheFileItself, "it", "ce fichier"},
    {Wording::UnknownError, "Unknown error", "Erreur inconnue"},

    // At the top left of a window too small for the screen: the least size, the window's.
    {Wording::WindowTooSmall, "Fernlowe needs %dx%d (now %dx%d)", "Fernlowe exige %dx%d (ici %dx%d)"},
};

constexpr bool one_row_each_in_order() {
    if (std::size(ROWS) != WORDING_COUNT) return false;
    for (std::size_t i = 0; i < std::size(ROWS); ++i) {
        if (static_cast<std::size_t>(ROWS[i].id) != i) return false;
    }
    return true;
}
static_assert(one_row_each_in_order(), "one row for each Wording, in the enum's order");

// The English words as the program reads them; the table above is read only here, while
// the program is built, so its UTF-8 is no part of the program.
constexpr auto ENGLISH = [] {
    std::array<std::string_view, WORDING_COUNT> column{};
    for (std::size_t i = 0; i < WORDING_COUNT; ++i) column[i] = ROWS[i].english;
    return column;
}();

// One UTF-8 character at `at` of a row: its code point, `at` moved past it. The table's
// own text, so nothing but well-formed UTF-8 comes here (a malformed byte stops the build).
constexpr char32_t next_code_point(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0 || at + static_cast<std::size_t>(more) > text.size()) {
        throw "a row of the table is not UTF-8";
    }
    char32_t code_point = lead & (0x3F >> more);
    for (; more > 0; --more) code_point = code_point << 6 | (text[at++] & 0x3F);
    return code_point;
}

// The code page byte of a character of the table; one the code page lacks stops the build.
constexpr char code_page_byte(char32_t code_point) {
    if (code_point < 0x80) return static_cast<char>(code_point);
    for (std::size_t byte = 0x80; byte < 256; ++byte) {
        if (CP437_GLYPHS[byte] == code_point) return static_cast<char>(byte);
    }
    throw "a row of the table holds a character that code page 437 lacks";
}

// Whether a row names the provincial sales tax, which Quebec's words name otherwise. The
// rows that name one province's own taxes keep them: British Columbia's are the TPS and
// the TVP wherever they are read.
constexpr bool names_the_pst(std::size_t row) {
    if (ROWS[row].id >= Wording::TaxesHst && ROWS[row].id <= Wording::TaxesGst) return false;
    return ROWS[row].french.find("TVP") != std::string_view::npos;
}

// A column of words as code page 437 bytes: the rows one after the other, each ended by a
// zero byte, found by where each starts. A row a column does not hold has `at` NONE.
inline constexpr uint16_t NONE = 0xFFFF;
enum class Words { French, Quebec };

// The rows a column holds: Quebec's only where its words differ from the French.
constexpr bool holds(Words words, std::size_t row) {
    return words == Words::French || names_the_pst(row);
}

constexpr std::size_t column_bytes(Words words) {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < WORDING_COUNT; ++i) {
        if (!holds(words, i)) continue;
        for (std::size_t at = 0; at < ROWS[i].french.size(); ++bytes) {
            next_code_point(ROWS[i].french, at);
        }
        ++bytes;  // the zero byte
    }
    return bytes;
}

template <std::size_t Bytes>
struct Column {
    std::array<char, Bytes> text{};
    std::array<uint16_t, WORDING_COUNT> at{};
    std::array<uint16_t, WORDING_COUNT> length{};
};

template <std::size_t Bytes>
constexpr Column<Bytes> make_column(Words words) {
    static_assert(Bytes < NONE, "a column's rows are found by 16-bit offsets");
    Column<Bytes> column;
    std::size_t end = 0;
    for (std::size_t i = 0; i < WORDING_COUNT; ++i) {
        column.at[i] = NONE;
        if (!holds(words, i)) continue;
        const std::string_view french = ROWS[i].french;
        column.at[i] = static_cast<uint16_t>(end);
        for (std::size_t at = 0; at < french.size();) {
            if (words == Words::Quebec && french.substr(at, 3) == "TVP") {
                for (char c : {'T', 'V', 'Q'}) column.text[end++] = c;
                at += 3;
                continue;
            }
            column.text[end++] = code_page_byte(next_code_point(french, at));
        }
        column.length[i] = static_cast<uint16_t>(end - column.at[i]);
        column.text[end++] = '\0';
    }
    return column;
}

constexpr auto FRENCH = make_column<column_bytes(Words::French)>(Words::French);
constexpr auto QUEBEC = make_column<column_bytes(Words::Quebec)>(Words::Quebec);

template <std::size_t Bytes>
std::string_view row_of(const Column<Bytes>& column, std::size_t index) {
    return {column.text.data() + column.at[index], column.length[index]};
}

}  // namespace

std::optional<Language> language_named(std::string_view code) {
    if (code == "en") return Language::English;
    if (code == "fr") return Language::French;
    return std::nullopt;
}

std::string_view language_code(Language language) {
    return language == Language::English ? "en" : "fr";
}

Language language_in_province(Language language, std::string_view province) {
    const bool quebec = province.size() == 2 && (province[0] == 'Q' || province[0] == 'q') &&
                        (province[1] == 'C' || province[1] == 'c');
    if (language == Language::English) return language;
    return quebec ? Language::FrenchQuebec : Language::French;
}

std::string_view words(Wording id) {
    const auto index = static_cast<std::size_t>(id);
    return index < WORDING_COUNT ? ENGLISH[index] : std::string_view();
}

std::string_view words(Wording id, Language language) {
    const auto index = static_cast<std::size_t>(id);
    if (index >= WORDING_COUNT) return {};
    switch (language) {
        case Language::English:
            break;
        case Language::FrenchQuebec:
            if (QUEBEC.at[index] != NONE) return row_of(QUEBEC, index);
            return row_of(FRENCH, index);
        case Language::French:
            return row_of(FRENCH, index);
    }
    return ENGLISH[index];
}

std::string vformatted(const char* format, va_list args) {
    va_list sizing;
    va_copy(sizing, args);
    const int length = std::vsnprintf(nullptr, 0, format, sizing);
    va_end(sizing);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformatted(format, args);
    va_end(args);
    return text;
}
