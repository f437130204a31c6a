#pragma once
// The program's commands besides the window:
//   brisko call [--data-dir DIR] <op> ['<json args>'] [<op> ['<json args>'] ...]
//   brisko contract <dir>
namespace brisko {

// Runs operations as the command line (policies see Caller::CommandLine), one
// after another on one store, and prints each answer as a JSON line. With
// --data-dir they run on that data folder's device database, after the vault
// is read as at start. Exit 0, or 2 with the failing operation's sentence.
int runCallCommand(int argc, char** argv);

// Writes the page's contract files into <dir>, removing generated files that
// no longer exist. Exit 0, or 2 with a sentence.
int runContractCommand(int argc, char** argv);

}  // namespace brisko
