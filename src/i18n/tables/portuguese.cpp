/*
 * Supplies the two Portuguese tables that table_of hands out. One constexpr record holds the
 * complete Brazilian texts; a constexpr function takes a copy of it, overwrites the fields whose
 * wording differs and returns the result as the European table. Both tables are worked out at
 * compile time. An edited Brazilian text therefore changes the European table too, unless the
 * function replaces that field, while a change in the function touches the European table alone.
 */
#include "i18n/tables.h"

namespace tessary::i18n {
namespace {

// plural_one_other yields only index 0 or 3, so the two middle plural forms repeat the last one
// and are never picked. With days_running_forms, format_days_running turns a count of 3 into index
// 3 and number_words[1], giving "Três dias seguidos."; a count of 1 gives "1 dia seguido." Each
// typo word stands in its tutorial text letter for letter, so the two change together. Two letters
// back from the end of "fraze" is the z, and an s there gives "frase"; five back in "suavmente" is
// the place before "mente", where an added e gives "suavemente".
constexpr UiText brazil = {
    .menu_file = "Arquivo",
    .menu_edit = "Editar",
    .menu_format = "Formatar",
    .menu_view = "Exibir",
    .menu_manuscript = "Manuscrito",
    .menu_new = "Novo",
    .menu_open = "Abrir…",
    .menu_save = "Salvar",
    .menu_save_as = "Salvar como…",
    .menu_new_manuscript = "Novo manuscrito…",
    .menu_open_manuscript = "Abrir manuscrito…",
    .menu_import = "Importar…",
    .menu_exit = "Sair",
    .menu_undo = "Desfazer",
    .menu_redo = "Refazer",
    .menu_cut = "Recortar",
    .menu_copy = "Copiar",
    .menu_paste = "Colar",
    .menu_select_all = "Selecionar tudo",
    .menu_preferences = "Preferências",
    .menu_bold = "Negrito",
    .menu_italic = "Itálico",
    .menu_heading1 = "Título 1",
    .menu_heading2 = "Título 2",
    .menu_heading3 = "Título 3",
    .menu_strikethrough = "Tachado",
    .menu_highlight = "Realce",
    .menu_bullet_list = "Lista com marcadores",
    .menu_numbered_list = "Lista numerada",
    .menu_blockquote = "Citação",
    .menu_horizontal_rule = "Linha horizontal",
    .menu_scene_break = "Quebra de cena",
    .menu_full_screen = "Entrar em tela cheia",
    .menu_toggle_markdown_mode = "Alternar modo Markdown",
    .menu_open_recent = "Abrir recentes",
    .menu_quick_open = "Abertura rápida…",
    .menu_goals = "Metas…",
    .menu_recover = "Recuperar…",
    .menu_reflect = "Balanço…",
    .menu_export = "Exportar",
    .menu_export_manuscript = "Exportar manuscrito…",
    .menu_export_word = "Word…",
    .menu_export_html = "HTML…",
    .menu_export_pdf = "PDF…",
    .menu_help = "Ajuda",
    .menu_about = "Sobre o Tessary",
    .menu_support = "Suporte…",
    .menu_check_updates = "Verificar atualizações…",

    .prefs_title = "Ajustes",
    .prefs_appearance = "Aparência",
    .prefs_theme = "Tema",
    .prefs_text_size = "Tamanho do texto",
    .prefs_size_comfortable = "Confortável",
    .prefs_size_large = "Grande",
    .prefs_size_extra_large = "Muito grande",
    .prefs_language = "Idioma",
    .prefs_spelling_language = "Idioma da ortografia",
    .prefs_system_default = "Padrão do sistema",
    .prefs_scenes_start_with = "As cenas começam com",
    .prefs_scene_break = "Quebra de cena",
    .title_app_name = "Tessary",
    .title_untitled = "Sem título",
    .title_separator = " — ",
    .title_edited = " — Editado",
    .goals_today = "Hoje",
    .goals_manuscript = "Manuscrito",
    .goals_daily_target = "Meta diária",
    .goals_word_target = "Meta de palavras",
    .goals_deadline = "Prazo",
    .goals_words_unit = "palavras",
    .goals_document_words = "Palavras do documento",
    .goals_manuscript_words = "Palavras do manuscrito",
    .goals_characters = "Caracteres",
    .goals_session = "Sessão",
    .goals_streak = "Sequência",
    .goals_flow = "Fluxo",
    .goals_calibrating = "Calibrando",
    .goals_hint_unsaved = "Salve seu documento primeiro; depois você poderá definir metas de escrita e acompanhar seu progresso.",
    .goals_hint_no_manuscript = "Crie um manuscrito para contar as palavras de todos os seus documentos e definir metas.",
    .duration_minutes_unit = "min",
    .duration_hours_unit = "h",
    .days_count_forms = {"{} dia", "{} dias", "{} dias", "{} dias"},
    .find_placeholder = "Localizar…",
    .find_counter = "{} de {}",
    .find_no_matches = "Nenhum resultado",
    .find_previous = "Anterior",
    .find_next = "Próximo",
    .find_close = "Fechar",
    .about_title = "Sobre o Tessary",
    .about_version = "Versão",
    .about_third_party = "Software de terceiros",
    .about_font_licence = "Licenciado sob a SIL Open Font License, versão 1.1",
    .quick_open_placeholder = "Buscar arquivos…",
    .quick_open_no_results = "Nenhum arquivo encontrado",
    .spelling_no_suggestions = "(Nenhuma sugestão)",
    .spelling_add_to_dictionary = "Adicionar ao dicionário",

    .unsaved_title = "Alterações não salvas",
    .unsaved_message = "Você tem alterações não salvas. Deseja salvar antes de fechar?",
    .unsaved_save = "Salvar",
    .unsaved_dont_save = "Não salvar",
    .unsaved_cancel = "Cancelar",
    .save_failed_message = "O Tessary não conseguiu salvar “{}”: {}. Seu texto continua aberto; nada foi perdido.",
    .open_failed_message = "O Tessary não conseguiu abrir “{}”: {}.",
    .open_failed_not_text = "não é texto UTF-8",
    .export_failed_message = "O Tessary não conseguiu exportar “{}”: {}.",
    .move_undo_refused_message = "“{}” mudou depois desta movimentação de cena, então o Tessary o deixou como está.",
    .make_manuscript_title = "Criar um manuscrito?",
    .make_manuscript_message = "Transformar a pasta “{}” em um manuscrito? Ele mantém todos os seus documentos juntos para você acompanhar a contagem de palavras e definir metas para o rascunho inteiro.",
    .make_manuscript_create = "Criar manuscrito",
    .make_manuscript_not_now = "Agora não",
    .already_manuscript_title = "Já é um manuscrito",
    .already_manuscript_message = "Esta pasta já é um manuscrito do Tessary. Para abri-la, use Abrir manuscrito.",
    .not_manuscript_title = "Não é um manuscrito",
    .not_manuscript_message = "Esta pasta não é um manuscrito do Tessary. Para começar um aqui, use Novo manuscrito.",
    .manuscript_here_title = "Criar um manuscrito aqui?",
    .manuscript_here_message = "Esta pasta já contém documentos. O Tessary pode transformá-la em um manuscrito, mantendo-os juntos com metas e histórico.",
    .manuscript_here_create = "Criar manuscrito",
    .manuscript_here_cancel = "Cancelar",
    .export_title = "Exportar manuscrito",
    .export_author = "Autor",
    .export_first_name = "Nome",
    .export_last_name = "Sobrenome",
    .export_manuscript_header = "Manuscrito",
    .export_title_label = "Título",
    .export_contact = "Dados de contato",
    .export_address = "Endereço",
    .export_phone = "Telefone",
    .export_email = "E-mail",
    .export_format = "Formato",
    .export_format_shunn = "Manuscrito Shunn",
    .export_format_standard = "Padrão",
    .export_format_word = "Word",
    .export_format_html = "HTML",
    .export_format_pdf = "PDF",
    .export_cancel = "Cancelar",
    .export_button = "Exportar",
    .crash_title = "Tessary",
    .crash_message = "Desculpe, algo deu errado e o Tessary precisa ser fechado.\n\nSeu trabalho salvo mais recente está seguro.\n\nSe isso continuar acontecendo, fale com a gente em\n" TESSARY_SUPPORT_EMAIL " e vamos ajudar.",
    .window_failure_title = "Tessary",
    .window_failure_message = "Desculpe, o Tessary não conseguiu abrir a janela.\n\nIsso geralmente indica um problema no driver de vídeo. Reiniciar o computador pode ajudar.\n\nSe o problema continuar, entre em contato pelo endereço\n" TESSARY_SUPPORT_EMAIL ".",
    .update_title = "Atualizar o Tessary",
    .update_available = "O Tessary {} está disponível.",
    .update_whats_new = "Novidades: {}",
    .update_update = "Atualizar",
    .update_later = "Mais tarde",
    .update_skip = "Pular esta versão",
    .update_check_title = "Verificar atualizações",
    .update_up_to_date = "Você está usando a versão mais recente ({}).",
    .update_failed = "Não foi possível verificar se há atualizações. Tente novamente mais tarde.",

    .reflect_mark_hit = "Você atingiu sua meta hoje.",
    .reflect_strong_day = "Um ótimo dia de trabalho.",
    .reflect_words_moving = "As palavras estavam fluindo.",
    .reflect_welcome_back = "Que bom ter você de volta.",
    .reflect_nothing_yet = "Ainda não há nada para avaliar.",
    .words_count_forms = {"{} palavra", "{} palavras", "{} palavras", "{} palavras"},
    .flow_minutes_forms = {"{} minuto de fluxo", "{} minutos de fluxo", "{} minutos de fluxo", "{} minutos de fluxo"},
    .days_running_forms = {"{} dia seguido.", "{} dias seguidos.", "{} dias seguidos.", "{} dias seguidos."},
    .number_words = {"dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove", "dez", "onze", "doze"},
    .reflect_recovered = "Você trouxe de volta o que tinha deixado de lado.",
    .reflect_set_aside = "Nada se perde — encontre tudo de novo com Recuperar.",
    .reflect_close = "Fechar",
    .file_filter_markdown = "Markdown",
    .file_filter_text_markdown = "Texto e Markdown",
    .file_default_name = "untitled.md",
    .sidebar_structure = "Estrutura",
    .sidebar_no_scenes = "Nenhuma cena ainda",
    .sidebar_toggle = "Barra lateral",

    .plural_rule = plural_one_other,

    .tutorial_skip_hint = "Pressione qualquer tecla para pular o tutorial",
    .tutorial_title_welcome = "Boas-vindas ao Tessary",
    .tutorial_welcome_1 = "Um editor bonito e sem distrações, feito para tirar de você a sua melhor escrita. ",
    .tutorial_welcome_2 = "As ferramentas se recolhem ",
    .tutorial_welcome_3 = "— nada entre você e o parágrafo. ",
    .tutorial_welcome_typo = "Escreva uma primeira fraze. ",
    .tutorial_welcome_5 = "Depois outra. ",
    .tutorial_welcome_6 = "A superfície de escrita se adapta enquanto você avança.",
    .tutorial_title_page = "A página respira",
    .tutorial_page_1 = "A maioria dos editores dá a você um retângulo branco ",
    .tutorial_page_2 = "e um cursor piscando. ",
    .tutorial_page_3 = "Esta superfície de escrita responde. ",
    .tutorial_page_4 = "Ela se adapta ao seu ritmo. ",
    .tutorial_page_5 = "A rolagem tem peso. ",
    .tutorial_page_typo = "A formatação se encaixa suavmente.",
    .tutorial_page_7 = " Quanto mais você escreve, mais quente a página fica.",
    .tutorial_page_8 = " Afaste-se e ela esfria.",
    .tutorial_title_staying = "Ficar por aqui",
    .tutorial_staying_intro = "Tem dias em que o rascunho precisa de forma. Então você busca o que um rascunho precisa:",
    .tutorial_list_1 = "Um título para dar nome ao capítulo",
    .tutorial_list_2 = "Uma linha em destaque para guardar o sentimento",
    .tutorial_list_3 = "Uma lista para desembaraçar o pensamento",
    .tutorial_list_4 = "Um trecho trazido de outro lugar",
    .tutorial_staying_close = "É só isso. Nada mais.",
    .tutorial_title_longer = "Uma visão mais ampla",
    .tutorial_longer_1 = "Um capítulo. Depois dois. Depois, sem planejar, um manuscrito. O Tessary conta as palavras de tudo, acompanha sua meta diária e lembra onde você parou. Quando o rascunho estiver pronto, exporte para Word, PDF ou HTML. Seus arquivos são Markdown simples, no seu computador.",
    .tutorial_structure_hint = "Pressione {} e a visão Estrutura mostra todos eles.",
    .tutorial_structure_drag = " Arraste para reordenar cenas e capítulos.",
    .tutorial_structure_esc = " Pressione Esc e ela se recolhe.",
    .tutorial_begin = "Você veio aqui para escrever. Comece.",
    .tutorial_markdown_hint = "Se você prefere Markdown, ele também está aqui.",
    .tutorial_clean_view = "Mas se você prefere a visão limpa...",
    .tutorial_pill_text = "Clique para começar um novo documento",
    .typo1_word = "fraze",
    .typo2_word = "suavmente",

    .typo1_offset = -2,
    .typo2_offset = -5,
    .typo1_char = U's',
    .typo2_char = U'e',

    .language = "pt-BR",
};

// European Portuguese shares most texts with the Brazilian table; only its own
// vocabulary, clitic placement, articles before possessives and forms of
// address differ, so it is written as the Brazilian table with those texts
// replaced.
constexpr UiText portugal_from(UiText text) {
  // Fields not assigned below keep their Brazilian value, among them the plural forms, the number
  // words, plural_rule and both typo offsets and characters. No field refers to another, so a word
  // used in several places is replaced in each: "Ficheiro" returns in both quick-open texts.
  text.menu_file = "Ficheiro";
  // Saving is "guardar" throughout: these two labels have to agree with the unsaved-changes texts
  // and with the save-failure, crash and goals-hint messages below.
  text.menu_save = "Guardar";
  text.menu_save_as = "Guardar como…";
  text.menu_view = "Ver";
  text.menu_cut = "Cortar";
  text.menu_full_screen = "Entrar em ecrã inteiro";
  text.menu_open_recent = "Abrir recente";
  // "Metas" become "objetivos" here and in the goals, manuscript, reflection and tutorial texts.
  // Each Brazilian text with "meta" in it is replaced, so the two terms do not mix.
  text.menu_goals = "Objetivos…";
  text.menu_about = "Acerca do Tessary";
  text.menu_support = "Apoio…";
  // update_check_title repeats this label without the ellipsis, just as about_title repeats
  // menu_about; each pair is changed together.
  text.menu_check_updates = "Procurar atualizações…";

  text.prefs_title = "Definições";
  text.prefs_system_default = "Predefinição do sistema";
  text.title_untitled = "Sem nome";
  text.goals_daily_target = "Objetivo diário";
  text.goals_word_target = "Objetivo de palavras";
  // European usage forms the progressive with "a" and the infinitive: "Calibrando" becomes "A
  // calibrar", and "estavam fluindo" becomes "estavam a fluir". A gerund that tells how something
  // is done, as in "mantendo-os juntos", stays.
  text.goals_calibrating = "A calibrar";
  // The Brazilian texts address the reader as "você"; here the third-person verb stands alone,
  // with "seu" or "si" where needed. Every Brazilian text that contains "você" is replaced in this
  // function, so a new one with that word needs a line here as well.
  text.goals_hint_unsaved = "Guarde primeiro o seu documento; depois poderá definir objetivos de escrita e acompanhar o seu progresso.";
  text.goals_hint_no_manuscript = "Crie um manuscrito para contar as palavras de todos os seus documentos e definir objetivos.";
  text.find_placeholder = "Procurar…";
  text.find_next = "Seguinte";
  text.about_title = "Acerca do Tessary";
  text.quick_open_placeholder = "Procurar ficheiros…";
  text.quick_open_no_results = "Nenhum ficheiro correspondente";

  text.unsaved_title = "Alterações não guardadas";
  text.unsaved_message = "Tem alterações não guardadas. Pretende guardá-las antes de fechar?";
  text.unsaved_save = "Guardar";
  text.unsaved_dont_save = "Não guardar";
  // The markers carry no name or number, so their order is all that tells them apart: the quoted
  // name first, the reason after the colon, as in the Brazilian text. A reworded message has to
  // keep both the count and the order.
  text.save_failed_message = "O Tessary não conseguiu guardar «{}»: {}. O seu texto continua aberto; nada se perdeu.";
  // This text and the export one below differ from the Brazilian only in the quotation marks, «»
  // in place of “”. All five Brazilian texts that quote a marker are replaced, so one style holds
  // across the table.
  text.open_failed_message = "O Tessary não conseguiu abrir «{}»: {}.";
  text.export_failed_message = "O Tessary não conseguiu exportar «{}»: {}.";
  text.move_undo_refused_message = "«{}» foi alterado depois desta deslocação de cena, por isso o Tessary deixou-o como está.";
  text.make_manuscript_message = "Transformar a pasta «{}» num manuscrito? Mantém todos os seus documentos juntos, para poder acompanhar a contagem de palavras e definir objetivos para todo o rascunho.";
  text.manuscript_here_message = "Esta pasta já contém documentos. O Tessary pode transformá-la num manuscrito, mantendo-os juntos com objetivos e histórico.";
  // "Apelido" is the family name in Portugal but a nickname in Brazil, so the tables cannot share
  // this label; "Nome" for the first name serves both.
  text.export_last_name = "Apelido";
  text.export_contact = "Contactos";
  text.export_address = "Morada";
  // TESSARY_SUPPORT_EMAIL has to expand to a string literal, because the compiler joins it to the
  // literals on either side. The \n before it starts a new line for the address, and the space
  // that opens the next literal keeps the address apart from the sentence.
  text.crash_message = "Lamentamos, algo correu mal e o Tessary tem de fechar.\n\nO seu trabalho guardado mais recente está seguro.\n\nSe isto continuar a acontecer, contacte-nos através do endereço\n" TESSARY_SUPPORT_EMAIL " e teremos todo o gosto em ajudar.";
  text.window_failure_message = "Lamentamos, o Tessary não conseguiu abrir a janela.\n\nNormalmente, isto indica um problema no controlador gráfico. Reiniciar o computador pode ajudar.\n\nSe o problema persistir, contacte-nos através do endereço\n" TESSARY_SUPPORT_EMAIL ".";
  text.update_skip = "Ignorar esta versão";
  text.update_check_title = "Procurar atualizações";
  text.update_up_to_date = "Está a utilizar a versão mais recente ({}).";
  text.update_failed = "Não foi possível procurar atualizações. Tente novamente mais tarde.";

  text.reflect_mark_hit = "Hoje atingiu o seu objetivo.";
  text.reflect_words_moving = "As palavras estavam a fluir.";
  text.reflect_welcome_back = "Bem-vindo de volta.";
  text.reflect_recovered = "Recuperou o que tinha posto de parte.";
  // Names the Recuperar command, whose menu_recover label both tables share; a new label there
  // means changing this sentence and its Brazilian twin.
  text.reflect_set_aside = "Nada se perde — volte a encontrar tudo com Recuperar.";

  text.tutorial_skip_hint = "Prima qualquer tecla para saltar o tutorial";
  text.tutorial_title_welcome = "Bem-vindo ao Tessary";
  // The welcome pieces read on as one paragraph, and the spaces between them live in the texts:
  // each piece but the last, tutorial_welcome_6, ends in one. tutorial_welcome_5, "Depois outra.
  // ", is kept from the Brazilian table and has to fit between its new neighbours.
  text.tutorial_welcome_1 = "Um editor bonito e sem distrações, feito para tirar de si a sua melhor escrita. ";
  // In a European main clause the pronoun follows the verb: "se recolhem" becomes "recolhem-se"
  // and "se adapta" becomes "adapta-se". It stays in front after "sem", hence "sem o planear" in
  // tutorial_longer_1.
  text.tutorial_welcome_2 = "As ferramentas recolhem-se ";
  text.tutorial_welcome_3 = "— nada entre si e o parágrafo. ";
  // This table has its own misspelling, "frace" for "frase". It is intended, and typo1_word below
  // repeats it letter for letter.
  text.tutorial_welcome_typo = "Escreva uma primeira frace. ";
  text.tutorial_welcome_6 = "A superfície de escrita adapta-se à medida que avança.";
  text.tutorial_page_1 = "A maioria dos editores dá-lhe um retângulo branco ";
  text.tutorial_page_2 = "e um cursor a piscar. ";
  text.tutorial_page_4 = "Adapta-se ao seu ritmo. ";
  text.tutorial_page_5 = "O deslocamento tem peso. ";
  // The wording changes but "suavmente" keeps its Brazilian misspelling, so the three typo2 fields
  // can be inherited. The piece ends without a space because tutorial_page_7 and the inherited
  // tutorial_page_8 bring their own in front.
  text.tutorial_page_typo = "A formatação encaixa-se suavmente no lugar.";
  text.tutorial_page_7 = " Quanto mais escreve, mais quente fica a página.";
  text.tutorial_staying_intro = "Há dias em que o rascunho precisa de forma. Então recorre ao que um rascunho precisa:";
  text.tutorial_longer_1 = "Um capítulo. Depois dois. Depois, sem o planear, um manuscrito. O Tessary conta as palavras de tudo, acompanha o seu objetivo diário e lembra-se de onde parou. Quando o rascunho estiver pronto, exporte para Word, PDF ou HTML. Os seus ficheiros são Markdown simples, no seu computador.";
  // The marker stands where the key to press is named. "Estrutura" is the sidebar_structure label,
  // shared by both tables, so renaming it means changing this text too.
  text.tutorial_structure_hint = "Prima {} e a vista Estrutura mostra-os todos.";
  text.tutorial_structure_esc = " Prima Esc e ela recolhe-se.";
  text.tutorial_begin = "Veio aqui para escrever. Comece.";
  text.tutorial_markdown_hint = "Se prefere Markdown, também está aqui.";
  text.tutorial_clean_view = "Mas se prefere a vista limpa...";
  // Only the word is replaced; the inherited offset -2 and the letter s still fit. "frace" has
  // five letters, so two back from its end is index 3, the c, and an s there gives "frase". A
  // misspelling with the wrong letter elsewhere would need its own offset.
  text.typo1_word = "frace";

  // The copy arrives with "pt-BR", so without this line the European table would carry the
  // Brazilian tag. The value equals the exact tag that language_for_tag tests for this table.
  text.language = "pt-PT";
  return text;
}

}  // namespace

// A const object at namespace scope has internal linkage by default; the extern declarations in
// tables.h, seen first, make these two visible to table_of. constinit stops the build if a value
// cannot be computed at compile time, so both tables are ready before any start-up code runs.
constinit const UiText portuguese_brazil_table = brazil;
// The argument has to be brazil: portuguese_brazil_table holds the same values, but a const object
// of class type that is not constexpr cannot be read in a constant expression.
constinit const UiText portuguese_portugal_table = portugal_from(brazil);

}  // namespace tessary::i18n
