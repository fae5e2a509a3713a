// Another program of the pharmacy on a database: attaches in a process of its
// own (embedded for a plain path), runs one statement and ends.
// other_attachment DATABASE USER PASSWORD STATEMENT; exit 0 when it went in,
// 1 with the client's message on standard error when not.
#include <exception>
#include <iostream>

#include "connection.h"
#include "settings.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: other_attachment DATABASE USER PASSWORD STATEMENT\n";
    return 2;
  }
  try {
    vorlacim::ParamList params = vorlacim::DefaultBackupParams();
    params.Set("DataBase", argv[1]);
    params.Set("User_Name", argv[2]);
    params.Set("Password", argv[3]);
    vorlacim::Connection connection("other", std::move(params));
    connection.ExecuteDirect(argv[4]);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
}
