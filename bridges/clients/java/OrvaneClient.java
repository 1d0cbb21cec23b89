// A Java program that drives the language runtime through qz240ijv and checks the
// results it reads back. Exits with 1 when a result is wrong.
public class OrvaneClient {
    private static int failures = 0;

    private static void expect(boolean condition, String what) {
        if (!condition) {
            System.out.println("FAILED: " + what);
            failures++;
        }
    }

    public static void main(String[] args) {
        expect(Orvane.QZTexteLong() == null, "no long text before any command");

        // Integer results, one of them negative.
        Orvane.APPELQZ("Abs(-42)");
        expect(Orvane.QZEntier() == 42 && Orvane.QZIndice() == 42, "integer result");
        expect(Orvane.QZChaine().equals("42"), "integer result as text");
        Orvane.APPELQZ("0-42");
        expect(Orvane.QZLong() == -42L && Orvane.QZEntier() == -42, "negative integer through QZLong");

        // A real result.
        Orvane.APPELQZ("0.1");
        expect(Orvane.QZReelD() == 0.1 && Orvane.QZReel() == 0.1f, "real result");

        // Texts in code page 1252 both ways; a character outside it becomes '?'.
        Orvane.APPELQZ("\"Caf\u00e9 \u20ac 100% et \u0153uvre\"");
        expect(Orvane.QZChaine().equals("Caf\u00e9 \u20ac 100% et \u0153uvre"), "text result: " + Orvane.QZChaine());
        expect(Orvane.QZNom().equals("Caf\u00e9 \u20ac 100"), "name result: " + Orvane.QZNom());
        Orvane.APPELQZ("\"\u4e2d\"");
        expect(Orvane.QZChaine().equals("?"), "a character outside the code page");

        // A "%" reaches qz240le unchanged.
        Orvane.APPELQZ("\"%s%d%%\"");
        expect(Orvane.QZChaine().equals("%s%d%%"), "a text with % comes back unchanged");

        // An error sets the key "*E*"; the next good command clears it.
        Orvane.APPELQZ("RECUP,NOSUCHELEMENT");
        expect(Orvane.QZTouche().equals("*E*"), "error key");
        Orvane.APPELQZ("RECUP,Abs(1)");
        expect(Orvane.QZTouche().isEmpty(), "error key cleared");

        // A long text assigned to an element and read back whole.
        StringBuilder builder = new StringBuilder();
        for (int i = 0; i < 600; i++) builder.append((char) ('a' + i % 26));
        builder.append(" \u00e0 la fin");
        String longText = builder.toString();
        Orvane.AfficheTexteLong("X:WIN,EDT1", longText, 1);
        expect(Orvane.QZTexteLong() == null, "the bridge's copy of the long text is not handed out after the command");
        Orvane.APPELQZ("RECUP,WIN.EDT1");
        expect(Orvane.QZChaine().equals(longText.substring(0, 206)), "long text cut to 206 in QZChaine");
        expect(longText.equals(Orvane.QZTexteLong()), "long text whole in QZTexteLong");

        Orvane.QZTermine();

        if (failures > 0) {
            System.out.println("java client: some results were wrong");
            System.exit(1);
        }
        System.out.println("java client: all results as expected");
    }
}
