// A C# program that drives the language runtime through qz240ics and checks the results
// it reads back. Texts cross as code-page 1252 bytes. Exits with 1 when a result is
// wrong.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;

static class Client {
    const string Bridge = "qz240ics";
    [DllImport(Bridge, CallingConvention = CallingConvention.Cdecl)] static extern int APPELQZ(byte[] command);
    [DllImport(Bridge, CallingConvention = CallingConvention.Cdecl)] static extern int QZEntier();
    [DllImport(Bridge, CallingConvention = CallingConvention.Cdecl)] static extern int QZIndice();
    [DllImport(Bridge, CallingConvention = CallingConvention.Cdecl)] static extern int QZLong();
    [DllImport(Bridge, CallingConvention = CallingConvention.Cdecl)] static extern double QZReelD();
    [DllImport(Bridge, CallingConvention = CallingConvention.Cdecl)] static extern float QZReel();
    [DllImport(Bridge, CallingConvention = CallingConvention.Cdecl)] static extern IntPtr QZChaine();
    [DllImport(Bridge, CallingConvention = CallingConvention.Cdecl)] static extern IntPtr QZNom();
    [DllImport(Bridge, CallingConvention = CallingConvention.Cdecl)] static extern IntPtr QZTouche();
    [DllImport(Bridge, CallingConvention = CallingConvention.Cdecl)] static extern IntPtr QZTexteLong();
    [DllImport(Bridge, CallingConvention = CallingConvention.Cdecl)]
    static extern int AfficheTexteLong(byte[] target, IntPtr longText, short number);
    [DllImport(Bridge, CallingConvention = CallingConvention.Cdecl)] static extern void QZTermine();

    static int failures = 0;

    static void Expect(bool condition, string what) {
        if (!condition) {
            Console.WriteLine("FAILED: " + what);
            failures++;
        }
    }

    // Code page 1252 for the characters this program uses: Latin-1 and the euro sign.
    static byte[] Ansi(string text) {
        var bytes = new byte[text.Length + 1];
        for (int i = 0; i < text.Length; i++) {
            char c = text[i];
            bytes[i] = c == '\u20ac' ? (byte)0x80 : c <= '\u00ff' ? (byte)c : (byte)'?';
        }
        return bytes;
    }

    static string FromAnsi(IntPtr pointer) {
        if (pointer == IntPtr.Zero) return null;
        var chars = new List<char>();
        for (int i = 0; ; i++) {
            byte b = Marshal.ReadByte(pointer, i);
            if (b == 0) break;
            chars.Add(b == 0x80 ? '\u20ac' : (char)b);
        }
        return new string(chars.ToArray());
    }

    static int Send(string command) { return APPELQZ(Ansi(command)); }

    static int Main() {
        Expect(QZTexteLong() == IntPtr.Zero, "no long text before any command");

        Expect(Send("Abs(-42)") == 0, "APPELQZ answers 0");
        Expect(QZEntier() == 42 && QZIndice() == 42 && QZLong() == 42, "integer result");
        Expect(FromAnsi(QZChaine()) == "42", "integer result as text");
        Send("0-42");
        Expect(QZLong() == -42 && QZEntier() == -42, "negative integer through QZLong");

        Send("0.1");
        Expect(QZReelD() == 0.1 && QZReel() == 0.1f, "real result");

        Send("\"Caf\u00e9 \u20ac 100% fini\"");
        Expect(FromAnsi(QZChaine()) == "Caf\u00e9 \u20ac 100% fini", "text result: " + FromAnsi(QZChaine()));
        Expect(FromAnsi(QZNom()) == "Caf\u00e9 \u20ac 100", "name result: " + FromAnsi(QZNom()));

        Send("\"%s%d%%\"");
        Expect(FromAnsi(QZChaine()) == "%s%d%%", "a text with % comes back unchanged");

        Send("RECUP,NOSUCHELEMENT");
        Expect(FromAnsi(QZTouche()) == "*E*", "error key");
        Send("RECUP,Abs(1)");
        Expect(FromAnsi(QZTouche()) == "", "error key cleared");

        // The long text travels by pointer: it is kept in unmanaged memory while sent.
        var builder = new System.Text.StringBuilder();
        for (int i = 0; i < 600; i++) builder.Append((char)('a' + i % 26));
        string longText = builder.ToString();
        byte[] longBytes = Ansi(longText);
        IntPtr unmanaged = Marshal.AllocHGlobal(longBytes.Length);
        Marshal.Copy(longBytes, 0, unmanaged, longBytes.Length);
        Expect(AfficheTexteLong(Ansi("X:WIN,EDT1"), unmanaged, 1) == 0, "AfficheTexteLong answers 0");
        Send("RECUP,WIN.EDT1");
        Marshal.FreeHGlobal(unmanaged);
        Expect(FromAnsi(QZChaine()) == longText.Substring(0, 206), "long text cut to 206 in QZChaine");
        Expect(FromAnsi(QZTexteLong()) == longText, "long text whole in QZTexteLong");

        QZTermine();

        if (failures > 0) {
            Console.WriteLine("csharp client: some results were wrong");
            return 1;
        }
        Console.WriteLine("csharp client: all results as expected");
        return 0;
    }
}
