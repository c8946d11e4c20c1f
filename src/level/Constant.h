#pragma once
// The static table of level constants: each level's clock start (minutes and seconds), and the
// objective texts it declares (the texts shown come from UITextTypeWriter instead).
#include <string>

struct Constant {
    inline static float minLevel1 = 2;
    inline static float minLevel2 = 2;
    inline static float minLevel3 = 2;
    inline static float minLevel4 = 2;
    inline static float minLevel5 = 1;
    inline static float minLevel6 = 2;
    inline static float minLevel7 = 3;
    inline static float minLevel8 = 2;
    inline static float minLevel9 = 2;
    inline static float minLevel10 = 4;

    inline static float secLevel1 = 2;
    inline static float secLevel2 = 2;
    inline static float secLevel3 = 2;
    inline static float secLevel4 = 2;
    inline static float secLevel5 = 30;
    inline static float secLevel6 = 20;
    inline static float secLevel7 = 30;
    inline static float secLevel8 = 30;
    inline static float secLevel9 = 1;
    inline static float secLevel10 = 15;

    inline static std::string objective1;
    inline static std::string objective2;
    inline static std::string objective3;
    inline static std::string objective4;
    inline static std::string objective5;
    inline static std::string objective6;
    inline static std::string objective7;
    inline static std::string objective8;
    inline static std::string objective9;
    inline static std::string objective10;
};
