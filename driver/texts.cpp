// The three standard texts. Their bytes are part of the tool's interface:
// scripts and users compare them, so odd spacing and spelling stay as they are.
#include "driver/cli.h"

namespace vorn {

// Printed by vorn_main on the error stream, followed at once by kOptionSummary, when the command
// line has no arguments. The text ends with a newline, so the summary starts on a line of its own.
const char kUsageText[] =
    "Usage: vorn [-HELP] [-R root_name] [-r[s] [min,]radius] [-b[s] x[,y]]\n"
    "            [-e edit_opt] [-f input_file] [-m max_records]\n"
    "\t    [-c center | -i ID | -z zone] [-l! min,max] [-s !] [-whole]\n";

// The letters in the last two lines are the field letters that -l! and -s! take. key_value in
// accept.cpp sorts by the same letters, all but z, so renaming a letter here means renaming it
// there too.
const char kOptionSummary[] =
    "  -HELP: display column explanations\n"
    "     -b: target box in arcmin ;    -bs = target box in arcsec\n"
    "     -r: target radius in arcmin ; -rs = target radius in arcsec\n"
    "     -c: target center in decimal or sexagesimal (default in stdin)\n"
    "     -e: s=edit Sexa; m=edit mas; i=edit VORN-ID, e=edit ObsDate, x=edit x,y\n"
    "     -f: specifies an input file (default stdin)\n"
    "    -id: query from an VORN1 (8-digit) number\n"
    "     -m: max number of stars to retrieve\n"
    "    -l!: Set the limits (range) on one of the parameters (below)\n"
    "    -s!: Sort the result by the parameter ! (list below)\n"
    "  -zxxc: search on a zone (file name between 001 and 169)\n"
    " -whole: search on the whole sky\n"
    "     -R: Root (directory) name where the VORN files are located ($VORNroot)\n"
    "====The abbreviations of the parameters (symbolized !)are:\n"
    "      a=Alpha   c=Ncats    d=Delta     e=Epoch    i=VORN1    m=mag   o=Nobs\n"
    "      p=pmotion r=distance s=sigmaPos  x=proj.E   y=proj.N   z=Zone\n";

// The double-dash options, kept apart from the single-dash summary above. Each entry gives the
// option, the form of its argument and its default where it has one; for example, --jobs 1 answers
// on a single thread.
const char kLongOptionText[] =
    "====Long options:\n"
    " --help: this text;  --version: the program's version\n"
    " --epoch T: answer every target at Julian epoch T (J2016.0 or 2016.0)\n"
    " --frame F: read centres in frame F: icrs, fk5, fk4, galactic or ecliptic\n"
    " --jobs N: answer on N threads (default: one per processor; 1: one thread)\n";

// A macro rather than a constant, because only adjacent string literals join into one array at
// compile time. It is undefined right after kColumnText, so nothing later in the file can use it.
#define VORN_RULER "=============================================================================\n"

// The documentation address is the project's own.
const char kColumnText[] =
    "Access to VORN1 (Pellanor) at Ostral\n"
    VORN_RULER
    "\n"
    "The fields have the following meaning:\n"
    "\n"
    "VORN1     = Sequential number in original catalogue (in range 1-27425433)\n"
    "RA+Dec    = Position (Alpha, Delta) in ICRS (Hipparcos system) at Epoch\n"
    "            and their mean errors in mas (mean errors of RAcos(DE) and of DE)\n"
    "VOmag     = magnitude (bandpass 579-642nm, between V and R), accuracy 0.3mag\n"
    "No        = number of observations (images per star) used for the position\n"
    "Epoch     = Epoch (mean date, in Julian years) of the position\n"
    "pmRA,pmDE = Proper motions in mas/yr, Hipparcos system, and their mean errors\n"
    "Nc        = number of catalog positions used for proper motion determination\n"
    "r(\")     = distance from specified center, in arc seconds.\n"
    VORN_RULER
    "For details concerning VORN1, see  https://vorn.example.org/VORN1/\n"
    VORN_RULER;

#undef VORN_RULER

}  // namespace vorn
