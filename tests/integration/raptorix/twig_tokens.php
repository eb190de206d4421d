<?php
// Prints the tokens Twig's lexer makes of each template named on the command line, for the Volt
// lexer's test to compare with: a line "file NAME" per template, then one line per token,
// "TYPE<TAB>LINE<TAB>VALUE" (TYPE the name of Twig's token type; in VALUE a backslash, a tab and
// a line break are written \\, \t and \n). A template Twig cannot lex gives "error MESSAGE".
require_once '/usr/share/php/Twig/autoload.php';

$env = new \Twig\Environment(new \Twig\Loader\ArrayLoader([]));
$lexer = new \Twig\Lexer($env);
$names = [
    \Twig\Token::TEXT_TYPE => 'TEXT', \Twig\Token::BLOCK_START_TYPE => 'BLOCK_START',
    \Twig\Token::VAR_START_TYPE => 'VAR_START', \Twig\Token::BLOCK_END_TYPE => 'BLOCK_END',
    \Twig\Token::VAR_END_TYPE => 'VAR_END', \Twig\Token::NAME_TYPE => 'NAME',
    \Twig\Token::NUMBER_TYPE => 'NUMBER', \Twig\Token::STRING_TYPE => 'STRING',
    \Twig\Token::OPERATOR_TYPE => 'OPERATOR', \Twig\Token::PUNCTUATION_TYPE => 'PUNCTUATION',
    \Twig\Token::INTERPOLATION_START_TYPE => 'INTERPOLATION_START',
    \Twig\Token::INTERPOLATION_END_TYPE => 'INTERPOLATION_END', \Twig\Token::ARROW_TYPE => 'ARROW',
    \Twig\Token::EOF_TYPE => 'EOF',
];
foreach (array_slice($argv, 1) as $file) {
    echo "file $file\n";
    try {
        $stream = $lexer->tokenize(new \Twig\Source(file_get_contents($file), basename($file), $file));
        while (true) {
            $token = $stream->getCurrent();
            $value = strtr((string) $token->getValue(), ["\\" => "\\\\", "\t" => "\\t", "\n" => "\\n"]);
            echo $names[$token->getType()], "\t", $token->getLine(), "\t", $value, "\n";
            if ($stream->isEOF()) {
                break;
            }
            $stream->next();
        }
    } catch (\Twig\Error\Error $e) {
        echo 'error ', $e->getMessage(), "\n";
    }
}
